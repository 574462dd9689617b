#!/usr/bin/python3
# pyserial's RFC 2217 client against the telnet door, step by step: each line read from the
# command FIFO names a step, and each step prints what it saw, for the test to judge.
#   rfc2217_client.py PORT FIFO
import sys

import serial

port, fifo = sys.argv[1], sys.argv[2]
url = "rfc2217://127.0.0.1:%s?timeout=10" % port
link = None


def say(*words):
    print(*words, flush=True)


def attempt(step):
    try:
        step()
    except (serial.SerialException, ValueError) as error:
        say("refused", type(error).__name__)


def open_at(baud, stopbits):
    global link
    link = serial.serial_for_url(url, baudrate=baud, stopbits=stopbits, timeout=10)
    say("opened", link.baudrate, link.bytesize, link.parity, link.stopbits)


def read(count):
    got = link.read(count)
    say("read", got.hex())


steps = {
    "open-115200-8N1": lambda: attempt(lambda: open_at(115200, serial.STOPBITS_ONE)),
    "open-9600-8N1": lambda: attempt(lambda: open_at(9600, serial.STOPBITS_ONE)),
    "9600-8N2": lambda: attempt(lambda: (setattr(link, "baudrate", 9600), setattr(link, "stopbits", 2), say("set"))),
    "115200": lambda: attempt(lambda: (setattr(link, "baudrate", 115200), say("set"))),
    "7-data-bits": lambda: attempt(lambda: (setattr(link, "bytesize", 7), say("set"))),
    "even-parity": lambda: attempt(lambda: (setattr(link, "parity", serial.PARITY_EVEN), say("set"))),
    "read-every-byte": lambda: read(2 * 255),
    "write-every-byte": lambda: (link.write(bytes(range(256)) * 2), link.flush(), say("written")),
    "break": lambda: attempt(lambda: (link.send_break(0.25), link.write(b"after break"), say("broke"))),
    "modem": lambda: say("modem", link.cts, link.dsr, link.ri, link.cd),
    "close": lambda: (link.close(), say("closed")),
}

with open(fifo) as commands:
    for line in commands:
        name = line.strip()
        if name == "quit":
            break
        steps[name]()
say("done")
