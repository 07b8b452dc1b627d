"use strict";
// The designer's panels around the live form: the palette, the component tree, the object
// inspector, the designer's handles on the selection, saving and the session's transcript. Every
// change goes to the server as an action that it runs as the tool's own command; the page only
// shows what the designer answers.

(() => {
  const live = window.trovix;
  const canvas = document.getElementById("form");
  const stage = document.getElementById("stage");
  const handles = document.getElementById("handles");
  const palette = document.getElementById("palette");
  const tree = document.getElementById("tree");
  const inspector = document.getElementById("inspector");
  const inspectorCaption = document.getElementById("inspector-caption");
  const transcript = document.getElementById("transcript");
  const messages = document.getElementById("messages");

  live.design = null;
  live.actions = 0;
  let designRevision = -1;

  function element(tag, attributes = {}, text) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // Runs an action after the input sent before it; answers the server's reply as an object.
  async function act(action) {
    await live.settled();
    let reply;
    try {
      const response = await live.post("/action", action);
      reply = await response.json();
    } catch (error) {
      reply = { error: "the designer did not answer: " + error.message };
    }
    live.actions += 1;
    await refresh();
    return reply;
  }

  // Answers may come back out of order: an older one never replaces what a newer one showed.
  let asked = 0;
  let shownAnswer = 0;
  async function refresh() {
    const mine = ++asked;
    try {
      const response = await fetch("/design", { cache: "no-store" });
      if (!response.ok) return;
      const design = await response.json();
      if (mine < shownAnswer) return;
      shownAnswer = mine;
      show(design);
    } catch (error) {
      // The server is gone; the page keeps what it showed.
    }
  }

  function show(design) {
    live.design = design;
    drawHandles(design);
    buildTree(design);
    buildInspector(design);
    showMessages(design.messages || []);
  }

  // What opening the form told (an ancestor or a frame not found), as the designer's messages.
  function showMessages(lines) {
    if (messages.childElementCount === lines.length) return;
    messages.replaceChildren(...lines.map((line) => element("li", {}, line)));
    messages.parentElement.hidden = lines.length === 0;
  }

  live.stream.addEventListener("status", (event) => {
    const status = JSON.parse(event.data);
    if (status.design !== designRevision) {
      designRevision = status.design;
      refresh();
    }
  });

  // The designer's handles: eight small squares around each selected control or icon.
  function drawHandles(design) {
    handles.replaceChildren();
    const many = design.selection.length > 1;
    for (const name of design.selection) {
      const entry = design.components.find((c) => c.name === name);
      if (!entry || !entry.bounds || entry.parent === null) continue;
      const [x, y, w, h] = entry.bounds;
      const xs = [x - 2, x + Math.floor(w / 2) - 2, x + w - 3];
      const ys = [y - 2, y + Math.floor(h / 2) - 2, y + h - 3];
      for (let i = 0; i < 3; ++i)
        for (let j = 0; j < 3; ++j) {
          if (i === 1 && j === 1) continue;
          const handle = element("div", { class: many ? "handle many" : "handle" });
          handle.dataset.component = name;
          handle.style.left = xs[i] + "px";
          handle.style.top = ys[j] + "px";
          handles.append(handle);
        }
    }
  }

  // While a control or an icon is dragged, or a handle of the one selected control, an outline
  // shows where it goes; the designer moves or resizes it when it is let go.
  let drag = null;
  const outline = element("div", { id: "drag-outline", "aria-hidden": "true" });
  outline.hidden = true;
  stage.append(outline);
  const inside = ([x, y, w, h], at) => at.x >= x && at.y >= y && at.x < x + w && at.y < y + h;
  const all = { left: true, top: true, right: true, bottom: true };
  // The sides that a press on a handle of bounds moves, as drawHandles places them; null off them.
  function handleAt([x, y, w, h], at) {
    const xs = [x - 2, x + Math.floor(w / 2) - 2, x + w - 3];
    const ys = [y - 2, y + Math.floor(h / 2) - 2, y + h - 3];
    for (let i = 0; i < 3; ++i)
      for (let j = 0; j < 3; ++j)
        if ((i !== 1 || j !== 1) && at.x >= xs[i] && at.x < xs[i] + 5 && at.y >= ys[j] && at.y < ys[j] + 5)
          return { left: i === 0, top: j === 0, right: i === 2, bottom: j === 2 };
    return null;
  }
  function dragOf(design, at) {
    const named = (name) => design.components.find((c) => c.name === name);
    const only = design.selection.length === 1 ? named(design.selection[0]) : null;
    if (only && only.bounds && only.parent !== null && !only.icon) {
      const edges = handleAt(only.bounds, at);
      if (edges) return { edges, bounds: only.bounds };
    }
    const icon = design.components.find((c) => c.icon && c.bounds && inside(c.bounds, at));
    if (icon) return { edges: all, bounds: icon.bounds };
    // The innermost control under the press: the smallest one there.
    let best = null;
    for (const c of design.components)
      if (c.parent !== null && c.bounds && !c.icon && inside(c.bounds, at) && (!best || c.bounds[2] * c.bounds[3] < best.bounds[2] * best.bounds[3]))
        best = c;
    return best ? { edges: all, bounds: best.bounds } : null;
  }
  canvas.addEventListener("mousedown", (event) => {
    drag = null;
    if (event.button !== 0 || chosen || !live.design || live.modal) return;
    const at = live.pixel(event);
    const found = dragOf(live.design, at);
    if (found) drag = Object.assign(found, { from: at, moved: false });
  }, true);
  window.addEventListener("mousemove", (event) => {
    if (!drag || (event.buttons & 1) === 0) return;
    const at = live.pixel(event);
    const dx = at.x - drag.from.x, dy = at.y - drag.from.y;
    drag.moved = drag.moved || dx !== 0 || dy !== 0;
    let [x, y, w, h] = drag.bounds;
    let right = x + w, bottom = y + h;
    if (drag.edges.left) x += dx;
    if (drag.edges.right) right += dx;
    if (drag.edges.top) y += dy;
    if (drag.edges.bottom) bottom += dy;
    outline.style.left = Math.min(x, right - 1) + "px";
    outline.style.top = Math.min(y, bottom - 1) + "px";
    outline.style.width = Math.max(right - x, 1) + "px";
    outline.style.height = Math.max(bottom - y, 1) + "px";
    outline.hidden = !drag.moved;
  });
  window.addEventListener("mouseup", () => {
    outline.hidden = true;
    drag = null;
  });

  // The palette: a button a class, by page, with the class's palette picture.
  let chosen = null;

  function choose(button) {
    if (chosen) chosen.setAttribute("aria-pressed", "false");
    chosen = chosen === button ? null : button;
    if (chosen) chosen.setAttribute("aria-pressed", "true");
    stage.classList.toggle("dropping", chosen !== null);
  }

  async function buildPalette() {
    let pages;
    try {
      pages = (await (await fetch("/palette", { cache: "no-store" })).json()).pages;
    } catch (error) {
      return;
    }
    const buttons = [];
    for (const page of pages) {
      const group = element("div", { role: "group", "aria-label": page.name });
      group.append(element("span", { class: "page", "aria-hidden": "true" }, page.name));
      for (const { name, picture: png } of page.classes) {
        const button = element("button", { type: "button", "aria-label": name, title: name, "aria-pressed": "false", tabindex: "-1" });
        button.dataset.class = name;
        button.append(png
          ? element("img", { src: "data:image/png;base64," + png, alt: "", width: "24", height: "24" })
          : element("span", { class: "text" }, name.slice(1, 5)));
        button.addEventListener("click", () => choose(button));
        // A double click drops the class where the designer puts new components.
        button.addEventListener("dblclick", () => {
          if (chosen) choose(chosen);
          act({ do: "add", class: name });
        });
        group.append(button);
        buttons.push(button);
      }
      palette.append(group);
    }
    if (buttons.length > 0) buttons[0].tabIndex = 0;
    palette.addEventListener("keydown", (event) => {
      const at = buttons.indexOf(document.activeElement);
      if (at < 0) return;
      const next = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0, End: buttons.length - 1 }[event.key];
      if (next === undefined) {
        if (event.key === "Escape" && chosen) choose(chosen);
        return;
      }
      event.preventDefault();
      const to = buttons[(next + buttons.length) % buttons.length];
      buttons[at].tabIndex = -1;
      to.tabIndex = 0;
      to.focus();
    });
  }

  // A press on the picture while a class is chosen drops it there, at the client point.
  live.takePress = (event, at) => {
    if (!chosen || event.button !== 0 || !live.design || live.modal) return false;
    const [cx, cy] = live.design.client || [0, 0];
    const name = chosen.dataset.class;
    choose(chosen);
    act({ do: "add", class: name, x: at.x - cx, y: at.y - cy });
    return true;
  };

  // Enter on the picture drops the chosen class where the designer puts new components.
  canvas.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" || !chosen || live.modal) return;
    event.preventDefault();
    const name = chosen.dataset.class;
    choose(chosen);
    act({ do: "add", class: name });
  });

  // The component tree: the form's components by parent, following the designer's selection.
  function buildTree(design) {
    const focused = document.activeElement && tree.contains(document.activeElement) ? document.activeElement.dataset.component : null;
    tree.replaceChildren();
    const children = new Map();
    for (const c of design.components) {
      const key = c.parent === null ? "" : c.parent;
      if (!children.has(key)) children.set(key, []);
      children.get(key).push(c);
    }
    const selected = new Set(design.selection);
    const add = (list, c, level) => {
      const item = element("li", { role: "treeitem", "aria-label": c.name, "aria-level": String(level), "aria-selected": String(selected.has(c.name)), tabindex: "-1" });
      item.dataset.component = c.name;
      const label = element("span", { class: "label" }, c.name);
      label.append(element("span", { class: "class", "aria-hidden": "true" }, c.class));
      item.append(label);
      const inner = children.get(c.name);
      if (inner && inner.length > 0) {
        item.setAttribute("aria-expanded", "true");
        const group = element("ul", { role: "group" });
        for (const child of inner) add(group, child, level + 1);
        item.append(group);
      }
      list.append(item);
    };
    for (const c of children.get("") || []) add(tree, c, 1);
    const items = [...tree.querySelectorAll('[role="treeitem"]')];
    const current = items.find((i) => i.dataset.component === focused) || items.find((i) => i.getAttribute("aria-selected") === "true") || items[0];
    if (current) {
      current.tabIndex = 0;
      if (focused) current.focus();
    }
  }

  function treeItems() {
    return [...tree.querySelectorAll('[role="treeitem"]')];
  }

  tree.addEventListener("click", (event) => {
    const item = event.target.closest('[role="treeitem"]');
    if (!item) return;
    item.focus();
    const names = event.shiftKey && live.design ? [...new Set(live.design.selection.concat(item.dataset.component))] : [item.dataset.component];
    act({ do: "select", names });
  });
  tree.addEventListener("keydown", (event) => {
    const items = treeItems();
    const at = items.indexOf(document.activeElement);
    if (at < 0) return;
    let next = null;
    switch (event.key) {
      case "ArrowDown": next = at + 1; break;
      case "ArrowUp": next = at - 1; break;
      case "Home": next = 0; break;
      case "End": next = items.length - 1; break;
      case "Enter":
      case " ":
        act({ do: "select", names: [items[at].dataset.component] });
        break;
      default:
        return;
    }
    event.preventDefault();
    if (next !== null && next >= 0 && next < items.length) {
      items[at].tabIndex = -1;
      items[next].tabIndex = 0;
      items[next].focus();
      act({ do: "select", names: [items[next].dataset.component] });
    }
  });

  // The object inspector: a row a published property, with an editor that fits its type.
  function editorFor(row, commit) {
    const label = row.name;
    switch (row.kind) {
      case "boolean": {
        const box = element("input", { type: "checkbox", "aria-label": label });
        box.checked = row.value === true;
        box.addEventListener("change", () => commit(box.checked ? "True" : "False"));
        return box;
      }
      case "enum": {
        const list = element("select", { "aria-label": label });
        for (const name of row.names) list.append(element("option", { value: name }, name));
        list.value = row.value;
        list.addEventListener("change", () => commit(list.value));
        return list;
      }
      case "set": {
        const members = element("div", { class: "members", role: "group", "aria-label": label });
        const boxes = row.names.map((name) => {
          const box = element("input", { type: "checkbox", "aria-label": name });
          box.checked = Array.isArray(row.value) && row.value.includes(name);
          const wrap = element("label");
          wrap.append(box, document.createTextNode(name));
          members.append(wrap);
          return [name, box];
        });
        const changed = () => commit("[" + boxes.filter(([, box]) => box.checked).map(([name]) => name).join(",") + "]");
        for (const [, box] of boxes) box.addEventListener("change", changed);
        return members;
      }
      case "object": {
        const text = element("input", { type: "text", "aria-label": label, readonly: "" });
        text.value = row.value === null ? "" : typeof row.value === "string" ? row.value : "(" + row.name + ")";
        return text;
      }
      default: {
        const text = element("input", { type: "text", "aria-label": label, spellcheck: "false" });
        text.value = row.value === null || row.value === undefined ? "" : String(row.value);
        let sent = text.value;
        const send = () => {
          if (text.value === sent) return;
          sent = text.value;
          commit(text.value);
        };
        text.addEventListener("keydown", (event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            send();
          } else if (event.key === "Escape") {
            text.value = sent = row.value === null ? "" : String(row.value);
          }
        });
        text.addEventListener("change", send);
        if (!row.idents) return text;
        const options = element("datalist", { id: "idents-" + row.name.replace(/\W/g, "-") });
        for (const ident of row.idents) options.append(element("option", { value: ident }));
        text.setAttribute("list", options.id);
        const wrap = element("div", { class: row.kind === "color" ? "color" : "ident" });
        wrap.append(text, options);
        if (row.kind === "color") {
          const swatch = element("input", { type: "color", "aria-label": label + " colour" });
          if (row.rgb) swatch.value = row.rgb;
          swatch.addEventListener("change", () => {
            const v = swatch.value;
            const n = parseInt(v.slice(1, 3), 16) | (parseInt(v.slice(3, 5), 16) << 8) | (parseInt(v.slice(5, 7), 16) << 16);
            text.value = sent = String(n);
            commit(String(n));
          });
          wrap.append(swatch);
        }
        return wrap;
      }
    }
  }

  function buildInspector(design) {
    const shown = design.inspector;
    // The field being edited keeps the focus and what was typed into it.
    const focused = document.activeElement && inspector.contains(document.activeElement) ? document.activeElement : null;
    const focusedRow = focused ? focused.closest('[role="row"]') : null;
    const keep = focusedRow && inspector.dataset.component === shown.component ? focusedRow.dataset.property : null;
    const typed = keep && focused instanceof HTMLInputElement && focused.type === "text" ? focused.value : null;
    inspector.replaceChildren();
    inspector.dataset.component = shown.component;
    inspectorCaption.textContent = "Properties of " + shown.component + ": " + shown.class;
    for (const row of shown.rows) {
      const line = element("div", { role: "row" });
      line.dataset.property = row.name;
      line.append(element("div", { role: "rowheader" }, row.name));
      const cell = element("div", { role: "gridcell" });
      const error = element("span", { class: "error", role: "alert" });
      const commit = async (value) => {
        error.textContent = "";
        const action = row.kind === "name"
          ? { do: "rename", name: shown.component, to: value }
          : { do: "set", name: shown.component, property: row.name, value };
        const reply = await act(action);
        // The row may have been made anew meanwhile: the error goes beside the field now shown.
        const now = [...inspector.querySelectorAll('[role="row"]')].find((r) => r.dataset.property === row.name);
        const beside = now ? now.querySelector(".error") : error;
        if (reply.error) {
          beside.textContent = reply.error;
          const field = now && now.querySelector("input[type=text]");
          if (field && row.kind !== "boolean") field.value = value;
        }
      };
      cell.append(editorFor(row, commit), error);
      line.append(cell);
      inspector.append(line);
    }
    if (keep) {
      const row = [...inspector.querySelectorAll('[role="row"]')].find((r) => r.dataset.property === keep);
      const field = row && row.querySelector("input, select");
      if (field) {
        if (typed !== null && field instanceof HTMLInputElement && field.type === "text") field.value = typed;
        field.focus();
      }
    }
  }

  // The designer's keys (unless a field is being edited): Delete deletes the selection; Ctrl with
  // an arrow moves the selected controls a pixel, a grid step with Shift too; Shift with an arrow
  // makes them a pixel larger or smaller; Escape selects the parent of the selection.
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  const gridStep = 8;
  document.addEventListener("keydown", (event) => {
    if ((event.ctrlKey || event.metaKey) && (event.key === "s" || event.key === "S")) {
      event.preventDefault();
      save();
      return;
    }
    const target = event.target;
    if (live.modal || target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
        target instanceof HTMLTextAreaElement) return;
    if (event.key === "Delete") {
      event.preventDefault();
      act({ do: "delete" });
      return;
    }
    // The tree and the palette move through their items with the arrows themselves.
    if (tree.contains(target) || palette.contains(target) || !live.design) return;
    const arrow = arrows[event.key];
    if (arrow && (event.ctrlKey || event.shiftKey)) {
      event.preventDefault();
      const step = event.ctrlKey && event.shiftKey ? gridStep : 1;
      act({ do: "nudge", x: arrow[0] * step, y: arrow[1] * step, resize: !event.ctrlKey });
    } else if (event.key === "Escape") {
      const first = live.design.components.find((c) => c.name === live.design.selection[0]);
      if (!first || first.parent === null) return;
      event.preventDefault();
      act({ do: "select", names: [first.parent] });
    }
  });

  // Saving, through the tool's own save.
  async function save() {
    const reply = await act({ do: "save" });
    if (reply.needsName) saveAs();
  }

  function saveAs() {
    if (document.querySelector(".save-as")) return;
    const shown = element("div", { class: "modal save-as" });
    const backdrop = element("div", { class: "backdrop" });
    const box = element("div", { role: "dialog", "aria-modal": "true", "aria-labelledby": "save-as-caption" });
    box.append(element("h2", { class: "caption", id: "save-as-caption" }, "Save As"));
    const body = element("div", { class: "body" });
    const folder = live.design ? live.design.folder : "";
    body.append(element("label", { for: "save-as-name" }, "File name in " + folder));
    const field = element("input", { type: "text", id: "save-as-name", spellcheck: "false" });
    const file = live.design && live.design.file ? live.design.file.split("/").pop() : "";
    field.value = file;
    const error = element("p", { class: "error", role: "alert" });
    body.append(field, error);
    const buttons = element("div", { class: "buttons" });
    const ok = element("button", { type: "button" }, "OK");
    const cancel = element("button", { type: "button" }, "Cancel");
    buttons.append(ok, cancel);
    box.append(body, buttons);
    const close = () => shown.remove();
    const submit = async () => {
      const reply = await act({ do: "saveAs", file: field.value });
      if (reply.error) {
        error.textContent = reply.error;
        field.focus();
      } else {
        close();
      }
    };
    ok.addEventListener("click", submit);
    cancel.addEventListener("click", close);
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && event.target === field) submit();
      else if (event.key === "Escape") close();
      else return;
      event.preventDefault();
      event.stopPropagation();
    });
    shown.append(backdrop, box);
    document.body.append(shown);
    field.focus();
    field.select();
  }

  document.getElementById("save").addEventListener("click", save);
  document.getElementById("save-as").addEventListener("click", saveAs);

  // The transcript: the session's events as the tool writes them.
  live.stream.addEventListener("transcript", (event) => {
    const line = element("li", {}, event.data);
    transcript.append(line);
    while (transcript.childElementCount > 1000) transcript.firstElementChild.remove();
    transcript.scrollTop = transcript.scrollHeight;
  });

  buildPalette();
  refresh();
})();
