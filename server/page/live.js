"use strict";
// The page of the live designer: it shows the form's picture as the server paints it, sends the
// person's mouse over it as it happens, and shows the designer's popup menus and dialogs.

(() => {
  const token = document.querySelector('meta[name="trovix-token"]').content;
  const canvas = document.getElementById("form");
  const context = canvas.getContext("2d", { alpha: false });
  const layer = document.getElementById("layer");
  const statusLine = document.getElementById("status");
  const title = document.getElementById("title");

  // What tests and tools may look at.
  const live = { frames: 0, sequence: 0, unsaved: false, modal: null, pendingInput: () => queue.length + (sending ? 1 : 0) };
  window.trovix = live;
  // What the designer's panels (design.js) build on: posting, the event stream, the picture's
  // pixels, and a say over presses on the picture before they go to the form.
  live.post = (path, body) => post(path, body);
  live.takePress = null;
  live.pixel = (event) => pixel(event);
  // Resolves once every input event sent so far has been taken, so that what follows comes after.
  live.settled = async () => {
    while (queue.length > 0 || sending) await pause(10);
  };

  // Input goes out in order, one request at a time; what happens meanwhile goes with the next one.
  let queue = [];
  let sending = false;
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));

  async function flush() {
    if (sending || queue.length === 0) return;
    sending = true;
    const events = queue;
    queue = [];
    try {
      const reply = await post("/input", { events });
      if (reply.status >= 500) {
        queue = events.concat(queue);
        await pause(200);
      }
    } catch (error) {
      queue = events.concat(queue);
      await pause(500);
    }
    sending = false;
    flush();
  }

  function post(path, body) {
    return fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Trovix-Token": token },
      body: JSON.stringify(body),
    });
  }

  function send(event) {
    queue.push(event);
    flush();
  }

  // The pixel of the picture under the mouse (also outside the picture while a button is held).
  function pixel(event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((event.clientX - box.left) * canvas.width) / box.width),
      y: Math.floor(((event.clientY - box.top) * canvas.height) / box.height),
    };
  }

  const buttonNames = ["left", "middle", "right"];

  function mouse(type, event, extra = {}) {
    const at = pixel(event);
    send(Object.assign({ type, x: at.x, y: at.y, buttons: event.buttons & 7, shift: event.shiftKey, ctrl: event.ctrlKey }, extra));
  }

  // While a button is held the mouse belongs to the picture, wherever it goes.
  let holding = false;
  function onHeldMove(event) {
    if (event.target !== canvas) mouse("move", event);
  }
  function onHeldUp(event) {
    if (event.target === canvas) return;
    mouse("up", event, { button: buttonNames[event.button] || "left" });
    if ((event.buttons & 7) === 0) release(true);
  }
  function release(outside) {
    holding = false;
    window.removeEventListener("mousemove", onHeldMove, true);
    window.removeEventListener("mouseup", onHeldUp, true);
    if (outside) send({ type: "leave" });
  }

  // A press that the page took for itself (a palette drop) keeps its release from the form too.
  let taken = false;
  canvas.addEventListener("mousemove", (event) => mouse("move", event));
  canvas.addEventListener("mousedown", (event) => {
    event.preventDefault();
    // Focusing must not scroll the page under the mouse: the pixel is where the press was.
    canvas.focus({ preventScroll: true });
    taken = Boolean(live.takePress && live.takePress(event, pixel(event)));
    if (taken) return;
    const button = buttonNames[event.button] || "left";
    // The second press of a double click is the double click itself, as the platform tells it.
    mouse(event.detail >= 2 && event.detail % 2 === 0 ? "dblclick" : "down", event, { button });
    if (!holding) {
      holding = true;
      window.addEventListener("mousemove", onHeldMove, true);
      window.addEventListener("mouseup", onHeldUp, true);
    }
  });
  canvas.addEventListener("mouseup", (event) => {
    if (taken) {
      taken = false;
      return;
    }
    mouse("up", event, { button: buttonNames[event.button] || "left" });
    if ((event.buttons & 7) === 0) release(false);
  });
  canvas.addEventListener("mouseleave", () => {
    if (!holding) send({ type: "leave" });
  });
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());

  // Repaints, in the order they come.
  let drawing = Promise.resolve();

  function decode(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  async function draw(frame) {
    if (canvas.width !== frame.width || canvas.height !== frame.height) {
      canvas.width = frame.width;
      canvas.height = frame.height;
      canvas.style.width = frame.width + "px";
      canvas.style.height = frame.height + "px";
    }
    const blob = new Blob([decode(frame.png)], { type: "image/png" });
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    context.imageSmoothingEnabled = false;
    context.drawImage(bitmap, frame.x, frame.y);
    bitmap.close();
    live.frames += 1;
    live.sequence = frame.seq;
  }

  const stream = new EventSource("/events");
  live.stream = stream;
  stream.addEventListener("frame", (event) => {
    const frame = JSON.parse(event.data);
    drawing = drawing.then(() => draw(frame)).catch(() => {});
  });
  stream.addEventListener("status", (event) => {
    const status = JSON.parse(event.data);
    live.unsaved = status.unsaved;
    title.textContent = status.form;
    document.title = status.form + (status.unsaved ? " (unsaved)" : "") + " - Trovix designer";
    statusLine.textContent = status.unsaved ? "Unsaved changes" : "";
    statusLine.classList.toggle("unsaved", status.unsaved);
  });
  stream.addEventListener("modal", (event) => show(JSON.parse(event.data)));

  window.addEventListener("beforeunload", (event) => {
    if (!live.unsaved) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // Menus and dialogs.
  let shown = null;

  function element(tag, attributes = {}, text) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function answer(body) {
    if (!live.modal) return;
    const id = live.modal.id;
    post("/answer", Object.assign({ id }, body)).catch(() => {});
  }

  function show(modal) {
    live.modal = modal;
    if (shown) shown.remove();
    shown = null;
    if (!modal) return;
    shown = element("div", { class: "modal" });
    if (modal.kind === "menu") showMenu(modal);
    else showDialog(modal);
  }

  function showMenu(modal) {
    const backdrop = element("div", { class: "backdrop" });
    backdrop.addEventListener("mousedown", (event) => {
      event.preventDefault();
      answer({ item: null });
    });
    backdrop.addEventListener("contextmenu", (event) => event.preventDefault());
    shown.append(backdrop);
    layer.append(shown);
    const menu = buildMenu(modal.items, [], null);
    menu.style.left = modal.x + "px";
    menu.style.top = modal.y + "px";
    shown.append(menu);
    focusItem(menu, 0);
  }

  function itemsOf(menu) {
    return [...menu.children].filter((node) => node.getAttribute("role") === "menuitem");
  }

  function focusItem(menu, index) {
    const items = itemsOf(menu);
    if (items.length === 0) return;
    items[(index + items.length) % items.length].focus();
  }

  function openSubmenu(item) {
    const submenu = item.submenu;
    if (!submenu || item.getAttribute("aria-disabled") === "true") return null;
    for (const other of itemsOf(item.parentNode)) if (other !== item) closeSubmenu(other);
    const box = item.getBoundingClientRect();
    const base = layer.getBoundingClientRect();
    submenu.style.left = box.right - base.left + "px";
    submenu.style.top = box.top - base.top - 3 + "px";
    submenu.hidden = false;
    item.setAttribute("aria-expanded", "true");
    item.classList.add("open");
    return submenu;
  }

  function closeSubmenu(item) {
    if (!item.submenu) return;
    for (const inner of itemsOf(item.submenu)) closeSubmenu(inner);
    item.submenu.hidden = true;
    item.setAttribute("aria-expanded", "false");
    item.classList.remove("open");
  }

  function buildMenu(items, path, parentItem) {
    const menu = element("div", { role: "menu", tabindex: "-1" });
    if (parentItem) menu.setAttribute("aria-label", parentItem.dataset.caption);
    items.forEach((entry, index) => {
      if (entry.separator) {
        menu.append(element("div", { role: "separator" }));
        return;
      }
      const item = element("div", { role: "menuitem", tabindex: "-1" }, entry.caption);
      item.dataset.caption = entry.caption;
      if (!entry.enabled) item.setAttribute("aria-disabled", "true");
      const here = path.concat(index);
      if (entry.items.length > 0) {
        item.setAttribute("aria-haspopup", "menu");
        item.setAttribute("aria-expanded", "false");
        item.append(element("span", { class: "more", "aria-hidden": "true" }, "\u25B8"));
        item.submenu = buildMenu(entry.items, here, item);
        item.submenu.hidden = true;
        shown.append(item.submenu);
      }
      const run = () => {
        if (!entry.enabled) return;
        if (item.submenu) {
          const submenu = openSubmenu(item);
          if (submenu) focusItem(submenu, 0);
        } else {
          answer({ item: here });
        }
      };
      item.addEventListener("mouseenter", () => {
        item.focus();
        for (const other of itemsOf(menu)) if (other !== item) closeSubmenu(other);
        if (item.submenu) openSubmenu(item);
      });
      item.addEventListener("mousedown", (event) => event.preventDefault());
      item.addEventListener("click", run);
      item.addEventListener("keydown", (event) => {
        const items = itemsOf(menu);
        const at = items.indexOf(item);
        switch (event.key) {
          case "ArrowDown": focusItem(menu, at + 1); break;
          case "ArrowUp": focusItem(menu, at - 1); break;
          case "Home": focusItem(menu, 0); break;
          case "End": focusItem(menu, items.length - 1); break;
          case "ArrowRight":
            if (item.submenu) {
              const submenu = openSubmenu(item);
              if (submenu) focusItem(submenu, 0);
            }
            break;
          case "ArrowLeft":
          case "Escape":
            if (parentItem) {
              closeSubmenu(parentItem);
              parentItem.focus();
            } else if (event.key === "Escape") {
              answer({ item: null });
            }
            break;
          case "Enter":
          case " ":
            run();
            break;
          default:
            return;
        }
        event.preventDefault();
        event.stopPropagation();
      });
      menu.append(item);
    });
    return menu;
  }

  const alertCaptions = { error: "Error", warning: "Warning", information: "Information", confirmation: "Confirm" };

  function showDialog(modal) {
    const input = modal.kind === "input";
    const backdrop = element("div", { class: "backdrop" });
    backdrop.addEventListener("mousedown", (event) => event.preventDefault());
    const box = element("div", { role: input ? "dialog" : "alertdialog", "aria-modal": "true", "aria-labelledby": "modal-caption" });
    const caption = input ? modal.caption : modal.caption || alertCaptions[modal.type] || "Trovix";
    box.append(element("h2", { class: "caption", id: "modal-caption" }, caption));
    const body = element("div", { class: "body", id: "modal-text" });
    box.append(body);
    let field = null;
    if (input) {
      body.append(element("label", { for: "modal-value" }, modal.prompt));
      field = element("input", { type: "text", id: "modal-value" });
      field.value = modal.value;
      body.append(field);
    } else {
      box.setAttribute("aria-describedby", "modal-text");
      for (const line of modal.text.split(/\r\n|\r|\n/)) body.append(element("p", {}, line));
    }
    const buttons = element("div", { class: "buttons" });
    const names = input ? ["OK", "Cancel"] : modal.buttons;
    const choose = (name) => answer(input && name === "OK" ? { button: name, value: field.value } : { button: name });
    for (const name of names) {
      const button = element("button", { type: "button" }, name);
      button.addEventListener("click", () => choose(name));
      buttons.append(button);
    }
    box.append(buttons);
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) choose(names[0]);
      else if (event.key === "Escape") choose(names.includes("Cancel") ? "Cancel" : names[names.length - 1]);
      else return;
      event.preventDefault();
    });
    shown.append(backdrop, box);
    document.body.append(shown);
    if (field) {
      field.focus();
      field.select();
    } else {
      buttons.firstChild.focus();
    }
  }
})();
