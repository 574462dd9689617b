/* relay-fanout-floor [--single-read] SLAVE PORT: the smallest lossless fan-out loop (one pty to
 * every TCP client on 127.0.0.1:PORT, epoll, per-client queues with back-pressure on the pty). It
 * is the harness's own ceiling. By default it gathers pty reads up to 64 KiB per fan-out; with
 * --single-read it fans out each read as it comes, as a plain loop does. */
#define _GNU_SOURCE
#include "platform/base/commandline.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#define MAX_FDS 65536
#define CHUNK 65536
#define QUEUE_LIMIT (1 << 20) /* the pty is not read while any client has this much queued */

struct client {
    int open;
    int slot; /* position in connected[] */
    char* queue;
    size_t length;
};

static struct client clients[MAX_FDS];
static int connected[MAX_FDS]; /* open client descriptors, densely */
static int connected_count;
static int over_limit; /* clients with QUEUE_LIMIT or more queued */

static void watch(int ep, int fd, unsigned events, int op)
{
    struct epoll_event e = {.events = events, .data.fd = fd};
    epoll_ctl(ep, op, fd, &e);
}

static void drop(int ep, int fd)
{
    if (clients[fd].length >= QUEUE_LIMIT)
        --over_limit;
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, NULL);
    close(fd);
    const int last = connected[--connected_count];
    connected[clients[fd].slot] = last;
    clients[last].slot = clients[fd].slot;
    free(clients[fd].queue);
    memset(&clients[fd], 0, sizeof clients[fd]);
}

static void enqueue(int ep, int fd, const char* data, size_t n)
{
    struct client* c = &clients[fd];
    const int was_over = c->length >= QUEUE_LIMIT;
    if (c->length == 0)
        watch(ep, fd, EPOLLIN | EPOLLOUT, EPOLL_CTL_MOD);
    c->queue = realloc(c->queue, c->length + n);
    memcpy(c->queue + c->length, data, n);
    c->length += n;
    over_limit += !was_over && c->length >= QUEUE_LIMIT;
}

static void flush(int ep, int fd)
{
    struct client* c = &clients[fd];
    const int was_over = c->length >= QUEUE_LIMIT;
    const ssize_t n = send(fd, c->queue, c->length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0)
        return;
    memmove(c->queue, c->queue + n, c->length - (size_t)n);
    c->length -= (size_t)n;
    over_limit -= was_over && c->length < QUEUE_LIMIT;
    if (c->length == 0)
        watch(ep, fd, EPOLLIN, EPOLL_CTL_MOD);
}

static void fan_out(int ep, const char* data, size_t n)
{
    for (int k = 0; k < connected_count; ++k) {
        const int fd = connected[k];
        size_t sent = 0;
        if (clients[fd].length == 0) {
            const ssize_t s = send(fd, data, n, MSG_NOSIGNAL | MSG_DONTWAIT);
            sent = s > 0 ? (size_t)s : 0;
        }
        if (sent < n)
            enqueue(ep, fd, data + sent, n - sent);
    }
}

static int open_listener(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons((uint16_t)port)};
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, (struct sockaddr*)&a, sizeof a) != 0 || listen(fd, SOMAXCONN) != 0) {
        perror("relay-fanout-floor: listen");
        exit(1);
    }
    return fd;
}

int main(int argc, char** argv)
{
    const char* const usage = "usage: relay-fanout-floor [--single-read] SLAVE PORT\n";
    const int standard = tidewire_standard_option(argc, argv, "relay-fanout-floor", usage);
    if (standard >= 0)
        return standard;
    const int single_read = argc > 1 && strcmp(argv[1], "--single-read") == 0;
    argv += single_read;
    argc -= single_read;
    if (argc > 1 && tidewire_is_option(argv[1]))
        return tidewire_unknown_option("relay-fanout-floor", argv[1], usage);
    if (argc != 3)
        return tidewire_usage_error("relay-fanout-floor", "a pty SLAVE and a PORT", usage);
    const int tty = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (tty < 0) {
        perror("relay-fanout-floor: open");
        return 1;
    }
    struct termios raw;
    tcgetattr(tty, &raw);
    cfmakeraw(&raw);
    tcsetattr(tty, TCSANOW, &raw);
    const int listener = open_listener(atoi(argv[2]));
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    watch(ep, listener, EPOLLIN, EPOLL_CTL_ADD);
    watch(ep, tty, EPOLLIN, EPOLL_CTL_ADD);
    int tty_watched = 1;
    static char chunk[CHUNK];
    struct epoll_event events[512];
    for (;;) {
        const int n = epoll_wait(ep, events, 512, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener) {
                int c;
                while ((c = accept4(listener, NULL, NULL, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                    const int one = 1;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    if (c >= MAX_FDS) {
                        close(c);
                        continue;
                    }
                    clients[c].open = 1;
                    clients[c].slot = connected_count;
                    connected[connected_count++] = c;
                    watch(ep, c, EPOLLIN, EPOLL_CTL_ADD);
                }
            } else if (fd == tty) {
                /* Several pty reads make one fan-out, so each client gets fewer, larger sends. */
                size_t have = 0;
                ssize_t got;
                while (have < sizeof chunk && (got = read(tty, chunk + have, sizeof chunk - have)) > 0) {
                    have += (size_t)got;
                    if (single_read)
                        break;
                }
                if (have > 0)
                    fan_out(ep, chunk, have);
            } else if (clients[fd].open) {
                if (events[i].events & EPOLLOUT)
                    flush(ep, fd);
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                    const ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
                    if (got == 0 || (got < 0 && errno != EAGAIN))
                        drop(ep, fd);
                }
            }
        }
        if (tty_watched != (over_limit == 0)) {
            tty_watched = over_limit == 0;
            watch(ep, tty, EPOLLIN, tty_watched ? EPOLL_CTL_ADD : EPOLL_CTL_DEL);
        }
    }
}
