// The server's screen, drawn from the frames it sends: a full frame replaces the grid, a diff
// replaces the lines it carries. Nothing here reads terminal output; the server's terminal did.
"use strict";
(function () {
  const BOLD = 1, UNDERLINE = 2, BLINK = 4, REVERSE = 8, INVISIBLE = 16;
  const KIND_CLASS = ["", "dw", "dt", "db"];
  const screenElement = document.getElementById("screen");
  const statusElement = document.getElementById("status");
  let screen = null;  // {cols, rows, cursor, reverse, colors, lines: [{kind, chars, runs, wide, marks}]}

  function cellSpan(text, attrs, atCursor, cells) {
    const [fore, back, bold] = screen.colors;
    const span = document.createElement("span");
    span.textContent = text;
    // A wide character, or one with marks, keeps to its cells whatever its glyph's advance.
    if (cells) span.style.cssText = "display:inline-block;width:" + cells + "ch";
    const reversed = (((attrs & REVERSE) !== 0) !== screen.reverse) !== atCursor;
    const ink = (attrs & BOLD) ? bold : fore;
    span.style.color = (attrs & INVISIBLE) ? "transparent" : (reversed ? back : ink);
    span.style.backgroundColor = reversed ? ink : back;
    span.className = ((attrs & BOLD) ? "b " : "") + ((attrs & UNDERLINE) ? "u " : "") + ((attrs & BLINK) ? "k" : "");
    return span;
  }

  // One span per run of cells drawn alike; the cursor's cell is a run of its own, inverted.
  function lineElement(row, line) {
    const element = document.createElement("div");
    element.className = "line " + KIND_CLASS[line.kind];
    const inner = document.createElement("span");
    inner.className = "inner";
    const attrsAt = [];
    for (const [count, attrs] of line.runs)
      for (let i = 0; i < count; ++i) attrsAt.push(attrs);
    const cursorCol = screen.cursor[2] && screen.cursor[0] === row ? screen.cursor[1] : -1;
    const look = (col) => attrsAt[col] | (col === cursorCol ? 256 : 0);
    const shown = line.kind === 0 ? screen.cols : screen.cols >> 1;
    const alone = (col) => line.wide.has(col) || line.marks.has(col);
    for (let col = 0; col < shown; ) {
      if (alone(col)) {
        const cells = line.wide.has(col) ? Math.min(2, shown - col) : 1;
        const text = line.chars[col] + (line.marks.get(col) || "");
        inner.appendChild(cellSpan(text, attrsAt[col], col === cursorCol || (cells === 2 && col + 1 === cursorCol), cells));
        col += cells;
        continue;
      }
      let end = col + 1;
      while (end < shown && look(end) === look(col) && !alone(end)) ++end;
      inner.appendChild(cellSpan(line.chars.slice(col, end).join(""), attrsAt[col], col === cursorCol));
      col = end;
    }
    element.appendChild(inner);
    return element;
  }

  function takeLines(lines) {
    for (const line of lines)
      screen.lines[line.row] = { kind: line.kind, chars: Array.from(line.text), runs: line.runs,
                                 wide: new Set(line.wide || []), marks: new Map(line.marks || []) };
  }

  function redraw(rows) {
    for (const row of rows)
      screenElement.replaceChild(lineElement(row, screen.lines[row]), screenElement.children[row]);
  }

  function fit() {
    if (!screen) return;
    // The grid stays the terminal's: the font follows the window.
    screenElement.style.fontSize = "100px";
    // The whole grid's size at 100px, so the font that fits is in proportion to the window.
    const size = Math.min(window.innerWidth / screenElement.scrollWidth, window.innerHeight / screenElement.scrollHeight) * 100;
    screenElement.style.fontSize = Math.max(4, Math.floor(size * 10) / 10) + "px";
  }

  function apply(frame) {
    if (frame.type === "full") {
      screen = { cols: frame.cols, rows: frame.rows, lines: new Array(frame.rows) };
      Object.assign(screen, { cursor: frame.cursor, reverse: frame.reverse, colors: frame.colors });
      takeLines(frame.lines);
      screenElement.replaceChildren(...screen.lines.map((line, row) => lineElement(row, line)));
      document.body.style.background = screen.reverse ? screen.colors[0] : screen.colors[1];
      fit();
      return;
    }
    if (!screen) return;
    const rows = new Set(frame.lines.map((line) => line.row));
    const whole = frame.reverse !== screen.reverse || frame.colors.join() !== screen.colors.join();
    rows.add(screen.cursor[0]).add(frame.cursor[0]);
    Object.assign(screen, { cursor: frame.cursor, reverse: frame.reverse, colors: frame.colors });
    takeLines(frame.lines);
    if (whole) {
      screenElement.replaceChildren(...screen.lines.map((line, row) => lineElement(row, line)));
      document.body.style.background = screen.reverse ? screen.colors[0] : screen.colors[1];
    } else {
      redraw(rows);
    }
  }

  // Copied text is the screen's: trailing blanks of each line left out.
  document.addEventListener("copy", (event) => {
    const text = String(window.getSelection()).split("\n").map((line) => line.replace(/ +$/, "")).join("\n");
    event.clipboardData.setData("text/plain", text);
    event.preventDefault();
  });
  window.addEventListener("resize", fit);

  // While the server says this browser may type, keys go to it as they were pressed (the key, its
  // place, its modifiers) and its terminal encodes them. The clipboard keys and lone modifiers
  // stay the browser's, and every key while it may not.
  let current = null, mayType = false;  // the open socket; whether the server lets us type
  const LONE = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Dead", "Unidentified", "Process"]);
  function setTyping(allowed) {
    mayType = allowed;
    document.body.classList.toggle("typing", allowed);  // for the page's style and its tests
  }
  function clipboardKey(event) {
    const insert = event.key === "Insert" && (event.ctrlKey !== event.shiftKey) && !event.altKey;
    const cv = event.ctrlKey && event.shiftKey && (event.code === "KeyC" || event.code === "KeyV");
    return insert || cv;
  }
  document.addEventListener("keydown", (event) => {
    if (!mayType || !current || current.readyState !== WebSocket.OPEN || LONE.has(event.key) || clipboardKey(event)) return;
    current.send(JSON.stringify({ type: "key", key: event.key, code: event.code, shift: event.shiftKey,
                                 ctrl: event.ctrlKey, alt: event.altKey, meta: event.metaKey, repeat: event.repeat }));
    event.preventDefault();
  });

  function connect() {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(scheme + "//" + location.host + "/socket" + location.search);
    socket.onopen = () => { statusElement.hidden = true; setTyping(false); };
    socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.type === "typing") setTyping(message.allowed);
      else apply(message);
    };
    socket.onclose = (event) => {
      statusElement.hidden = false;
      if (event.code === 1008) {  // the server's operator closed this viewer
        statusElement.textContent = "Disconnected by the server";
        return;
      }
      statusElement.textContent = "Disconnected; trying again";
      setTimeout(connect, 3000);
    };
    current = socket;
  }
  connect();
})();
