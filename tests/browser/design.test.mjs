// Designing in the browser as a person does: the palette, the component tree, the object
// inspector, the designer's selection and saving, all through the page.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { browser, clientPoint, runTrovix, serve, until } from "./harness.mjs";

let chrome;
before(async () => (chrome = await browser()));
after(async () => chrome && (await chrome.close()));

async function open(fixture, extra) {
  const server = await serve(fixture, extra);
  const page = await chrome.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.trovix.frames > 0 && window.trovix.design !== null);
  return { server, page };
}

const bar = (state) => state.collectors.find((c) => c.name === "Trovebar1");
const tree = (page) => page.getByRole("tree", { name: "Components" });
const properties = (page) => page.getByRole("grid", { name: "Properties" });
const transcriptLines = (page) =>
  page.getByRole("log", { name: "Transcript" }).locator("li").evaluateAll((lines) => lines.map((l) => JSON.parse(l.textContent)));

async function inspected(page, name) {
  await until(() => page.evaluate((n) => window.trovix.design.inspector.component === n, name), `the inspector to show ${name}`);
}

test("a timer dropped from the palette lands on the bar, is picked in the tree, edited, saved and read back", async () => {
  const { server, page } = await open("designer.dfm", ["--transcript", "session.jsonl"]);
  let stopped = false;
  try {
    // The palette: the classes by page, each a button with its picture; the package's own page too.
    const palette = page.getByRole("toolbar", { name: "Palette" });
    await palette.getByRole("button", { name: "TTrovebar", exact: true }).waitFor();
    assert.equal(await palette.getByRole("group", { name: "Quillmoor" }).getByRole("button").count(), 1);
    const picture = palette.getByRole("button", { name: "TTimer", exact: true }).locator("img");
    await until(() => picture.evaluate((img) => img.complete && img.naturalWidth === 24), "the timer's palette picture");

    // Drop a timer onto the form: the designer names it and the collector takes it.
    await palette.getByRole("button", { name: "TTimer", exact: true }).click();
    const state = await server.state();
    const at = await clientPoint(page, state, 300, 200);
    await page.mouse.click(at.x, at.y);
    const dropped = await until(async () => {
      const s = await server.state();
      const record = bar(s).NVCs.find((r) => r.Name === "Timer1");
      return record && record.Button && s;
    }, "the timer's button on the bar");
    assert.deepEqual(dropped.selection, ["Timer1"], "the drop selected the timer");
    assert.deepEqual(dropped.components.find((c) => c.name === "Timer1").designInfo, [-10000, 0], "its icon is hidden");
    assert.equal(bar(dropped).NVCs.find((r) => r.Name === "Timer1").Button.Glyph, true, "its button shows its picture");

    // The tree lists it under the form and follows the selection; picking an item selects it.
    const timer = tree(page).getByRole("treeitem", { name: "Timer1", exact: true });
    await until(async () => (await timer.getAttribute("aria-selected")) === "true", "the tree to follow the drop");
    await tree(page).getByRole("treeitem", { name: "Button1", exact: true }).click();
    await until(async () => (await server.state()).selection[0] === "Button1", "the tree to select Button1");
    await timer.click();
    await until(async () => (await server.state()).selection[0] === "Timer1", "the tree to select Timer1");
    await inspected(page, "Timer1");

    // The inspector: an error shows beside the field and changes nothing; a good value is written.
    const interval = properties(page).getByRole("textbox", { name: "Interval", exact: true });
    await interval.fill("soon");
    await interval.press("Enter");
    const error = properties(page).getByRole("row").filter({ has: page.getByRole("rowheader", { name: "Interval", exact: true }) })
      .getByRole("alert");
    await until(async () => /expected an integer/.test(await error.textContent()), "the error beside the field");
    await interval.fill("250");
    await interval.press("Enter");
    await until(async () => (await error.textContent()) === "", "the error to go once the value is taken");
    await until(() => page.evaluate(() => window.trovix.design.inspector.rows.find((r) => r.name === "Interval").value === 250),
      "the inspector to show the new interval");
    const enabled = properties(page).getByRole("checkbox", { name: "Enabled", exact: true });
    await enabled.uncheck();
    await until(() => page.evaluate(() => window.trovix.design.inspector.rows.find((r) => r.name === "Enabled").value === false),
      "the timer to be disabled");
    assert.equal(await page.getByRole("status").textContent(), "Unsaved changes");

    // Ctrl+S saves through the tool, in the file's own format; the page then shows nothing unsaved.
    await page.keyboard.press("Control+s");
    await until(async () => (await page.getByRole("status").textContent()) === "", "the save to clear the unsaved mark");

    // Reopened by the tool, the saved file holds it all.
    const summary = JSON.parse(runTrovix(["open", server.file, "--json"]).stdout);
    const text = path.join(server.dir, "reread.dfm");
    assert.equal(runTrovix(["open", server.file, "--save", text]).code, 0);
    const saved = fs.readFileSync(text, "utf8");
    assert.match(saved, /object Timer1: TTimer\s+Enabled = False\s+Interval = 250/);
    assert.match(saved, /'Timer1'\s+'Timer1'\s+'TTimer'\)/, "the collector's stored list holds the timer");
    assert.ok(JSON.stringify(summary).includes("Timer1"), "the summary names the timer");

    // The transcript: the person's actions in order, as the tool's own commands.
    const lines = await until(async () => {
      const all = await transcriptLines(page);
      return all.some((l) => l.event === "action" && l.command.startsWith("save ")) && all;
    }, "the save in the transcript");
    const commands = lines.filter((l) => l.event === "action").map((l) => [l.line, l.command]);
    assert.deepEqual(commands.map(([, c]) => c.replace(/ at \d+ \d+$/, " at")), [
      "add TTimer at",
      "select Button1",
      "select Timer1",
      "set Timer1.Interval soon",
      "set Timer1.Interval 250",
      "set Timer1.Enabled False",
      `save ${server.file} text`,
    ]);
    assert.ok(lines.every((l) => l.script === "serve"));
    assert.ok(commands.every(([line], i) => i === 0 || line > commands[i - 1][0]), "each action a line further");
    const end = await server.stop(true);
    stopped = true;
    assert.equal(end.code, 0);
    assert.doesNotMatch(end.stderr, /unsaved/);
    const written = fs.readFileSync(path.join(server.dir, "session.jsonl"), "utf8").trim().split("\n").map((l) => JSON.parse(l));
    assert.deepEqual(written, lines, "--transcript wrote the same lines");
  } finally {
    await page.close();
    if (!stopped) await server.stop();
    fs.rmSync(server.dir, { recursive: true, force: true });
  }
});

test("a press selects a control with the designer's handles, or the form, and an icon is dragged", async () => {
  const { server, page } = await open(null);
  try {
    const palette = page.getByRole("toolbar", { name: "Palette" });
    const drop = async (name, x, y) => {
      await palette.getByRole("button", { name, exact: true }).click();
      const at = await clientPoint(page, await server.state(), x, y);
      await page.mouse.click(at.x, at.y);
      await until(async () => (await server.state()).components.some((c) => c.class === name), `${name} to be dropped`);
    };
    await drop("TButton", 40, 40);
    await drop("TTimer", 200, 100);
    let state = await server.state();
    assert.deepEqual(state.components.find((c) => c.name === "Timer1").designInfo, [200, 100]);

    // A press on the button selects it: eight handles round it, the first on its corner.
    const button = await clientPoint(page, state, 50, 50);
    await page.mouse.click(button.x, button.y);
    await until(async () => (await server.state()).selection[0] === "Button1", "the press to select the button");
    // Read in one go: the panels are made anew whenever the designer's view changes.
    const corner = await until(() => page.evaluate(() => {
      const shown = document.querySelectorAll("#handles .handle");
      if (window.trovix.design.selection.join() !== "Button1" || shown.length !== 8) return null;
      const box = shown[0].getBoundingClientRect();
      return { x: box.x, y: box.y };
    }), "the handles round the button");
    const origin = await clientPoint(page, state, 40, 40);
    assert.deepEqual([corner.x + 2, corner.y + 2], [origin.x, origin.y]);
    assert.equal(await tree(page).getByRole("treeitem", { name: "Button1", exact: true }).getAttribute("aria-selected"), "true");

    // The form's empty area selects the form, which shows no handles.
    const empty = await clientPoint(page, state, 400, 300);
    await page.mouse.click(empty.x, empty.y);
    await until(async () => (await server.state()).selection[0] === "Form1", "the press to select the form");
    await until(async () => (await page.locator("#handles .handle").count()) === 0, "no handles on the form");

    // The timer's icon is dragged 60 to the right and 40 down: its designer place follows.
    const icon = await clientPoint(page, state, 214, 114);
    await page.mouse.move(icon.x, icon.y);
    await page.mouse.down();
    await page.mouse.move(icon.x + 30, icon.y + 20, { steps: 3 });
    await page.mouse.move(icon.x + 60, icon.y + 40, { steps: 3 });
    await page.mouse.up();
    state = await until(async () => {
      const s = await server.state();
      return JSON.stringify(s.components.find((c) => c.name === "Timer1").designInfo) === "[260,140]" && s;
    }, "the icon to move");
    assert.deepEqual(state.selection, ["Timer1"]);
    assert.ok(state.icons.some((i) => i.component === "Timer1" && i.left === 260 && i.top === 140));
    const last = async () => (await transcriptLines(page)).filter((l) => l.event === "action").map((l) => l.command).slice(-4);
    await until(async () => (await last()).at(-1) === "place Timer1 260 140", "the move in the transcript");
    assert.deepEqual(await last(), ["select Button1", "select Form1", "select Timer1", "place Timer1 260 140"]);

    // The button is dragged 30 to the right and 20 down, then its bottom right handle 25 and 15
    // further: it moves and then grows, as setting its Left, Top, Width and Height does.
    const bounds = async () => {
      return (await server.state()).components.find((c) => c.name === "Button1").bounds;
    };
    const before = await bounds();
    const drag = async (x, y, dx, dy) => {
      const from = await clientPoint(page, state, x, y);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(from.x + dx / 2, from.y + dy / 2, { steps: 2 });
      await page.mouse.move(from.x + dx, from.y + dy, { steps: 2 });
      assert.equal(await page.locator("#drag-outline").isVisible(), true, "an outline shows where it goes");
      await page.mouse.up();
    };
    await drag(before[0] + 10, before[1] + 10, 30, 20);
    await until(async () => (await bounds()).join() === [before[0] + 30, before[1] + 20, before[2], before[3]].join(), "the button to move");
    await until(() => page.evaluate((left) => {
      const design = window.trovix.design;
      return design.components.find((c) => c.name === "Button1").bounds[0] === design.client[0] + left;
    }, before[0] + 30), "the page to show the moved button");
    await drag(before[0] + 30 + before[2] - 1, before[1] + 20 + before[3] - 1, 25, 15);
    await until(async () => (await bounds()).join() === [before[0] + 30, before[1] + 20, before[2] + 25, before[3] + 15].join(),
      "the button to grow");
    await until(async () => (await last()).at(-1) === `set Button1.Height ${before[3] + 15}`, "the resize in the transcript");
    assert.deepEqual((await last()).slice(-4), [`set Button1.Left ${before[0] + 30}`, `set Button1.Top ${before[1] + 20}`,
      `set Button1.Width ${before[2] + 25}`, `set Button1.Height ${before[3] + 15}`]);
    assert.equal(await page.locator("#drag-outline").isVisible(), false);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the keys move and size the selected control as the designer's do, and Escape selects its parent", async () => {
  const { server, page } = await open("designer.dfm");
  try {
    const bounds = async () => (await server.state()).components.find((c) => c.name === "Button1").bounds;
    await tree(page).getByRole("treeitem", { name: "Button1", exact: true }).click();
    await inspected(page, "Button1");
    await page.locator("#form").focus();
    const [x, y, w, h] = await bounds();
    const steps = [
      ["Control+ArrowRight", [x + 1, y, w, h], "a pixel to the right"],
      ["Control+Shift+ArrowDown", [x + 1, y + 8, w, h], "a grid step down"],
      ["Shift+ArrowLeft", [x + 1, y + 8, w - 1, h], "a pixel narrower"],
      ["Shift+ArrowDown", [x + 1, y + 8, w - 1, h + 1], "a pixel taller"],
    ];
    for (const [key, expected, what] of steps) {
      await page.keyboard.press(key);
      await until(async () => (await bounds()).join() === expected.join(), what);
    }
    await page.keyboard.press("Escape");
    await until(async () => (await server.state()).selection.join() === "Form1", "Escape to select the form");
    // In the tree the arrows go from item to item and move nothing.
    await tree(page).getByRole("treeitem", { name: "Button1", exact: true }).click();
    await inspected(page, "Button1");
    await page.keyboard.press("Control+ArrowRight");
    await page.locator("#form").focus();
    await page.keyboard.press("Control+ArrowLeft");
    await until(async () => (await bounds()).join() === [x, y + 8, w - 1, h + 1].join(), "a pixel back, and no more");
  } finally {
    await page.close();
    await server.stop();
  }
});

test("a data module shows its icons on a plain surface, where a press selects, a drop lands and an icon is dragged", async () => {
  const { server, page } = await open("module.lfm");
  try {
    // The picture is the module's surface as its file sizes it; its client area is all of it.
    const canvas = page.locator("#form");
    assert.deepEqual(await canvas.evaluate((c) => [c.width, c.height]), [300, 200]);
    assert.deepEqual(await page.evaluate(() => window.trovix.design.client), [0, 0]);
    const box = await canvas.boundingBox();
    const at = (x, y) => ({ x: box.x + x, y: box.y + y });
    const white = await canvas.evaluate((c) => [...c.getContext("2d").getImageData(250, 150, 1, 1).data].join());
    assert.equal(white, "255,255,255,255", "a plain white surface");
    assert.equal(await page.locator("#messages-panel").isHidden(), true, "opening it told nothing");

    // A press on an icon selects its component; one on the surface selects the module.
    const icon = at(44, 34);
    await page.mouse.click(icon.x, icon.y);
    await until(async () => (await server.state()).selection[0] === "OpenDialog1", "the press to select the dialog");
    await until(async () => (await page.locator("#handles .handle").count()) === 8, "the handles round the icon");
    const empty = at(250, 150);
    await page.mouse.click(empty.x, empty.y);
    await until(async () => (await server.state()).selection[0] === "Data1", "the press to select the module");
    // The inspector shows what a data module publishes, the file's value among it.
    await inspected(page, "Data1");
    const rows = await properties(page).getByRole("rowheader").allTextContents();
    assert.deepEqual(rows.filter((r) => /^(OldCreateOrder|OnCreate|OnDestroy)$/.test(r)), ["OldCreateOrder", "OnCreate", "OnDestroy"]);
    assert.equal(await properties(page).getByRole("checkbox", { name: "OldCreateOrder" }).isChecked(), false);

    // A timer dropped from the palette stands where it was dropped.
    await page.getByRole("toolbar", { name: "Palette" }).getByRole("button", { name: "TTimer", exact: true }).click();
    const drop = at(200, 120);
    await page.mouse.click(drop.x, drop.y);
    await until(async () => {
      const timer = (await server.state()).components.find((c) => c.name === "Timer1");
      return timer && timer.designInfo.join() === "200,120";
    }, "the timer where it was dropped");

    // The dialog's icon is dragged 40 to the right and 100 down.
    await page.mouse.move(icon.x, icon.y);
    await page.mouse.down();
    await page.mouse.move(icon.x + 20, icon.y + 50, { steps: 3 });
    await page.mouse.move(icon.x + 40, icon.y + 100, { steps: 3 });
    await page.mouse.up();
    await until(async () => {
      const dialog = (await server.state()).components.find((c) => c.name === "OpenDialog1");
      return dialog.designInfo.join() === "70,120";
    }, "the icon to move");

    // Saved as text, as a .lfm always is, with the places the icons were given.
    await page.keyboard.press("Control+s");
    await until(async () => (await page.getByRole("status").textContent()) === "", "the save to clear the unsaved mark");
    const saved = fs.readFileSync(server.file, "utf8");
    assert.match(saved, /^object Data1: TData1/);
    assert.match(saved, /object OpenDialog1: TOpenDialog\s+Left = 70\s+Top = 120/);
    assert.match(saved, /object Timer1: TTimer\s+Left = 200\s+Top = 120/);
    const commands = (await transcriptLines(page)).filter((l) => l.event === "action").map((l) => l.command);
    assert.deepEqual(commands, ["select OpenDialog1", "select Data1", "add TTimer at 200 120", "select OpenDialog1",
      "place OpenDialog1 70 120", `save ${server.file} text`]);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("Delete deletes a collector through the designer, and its components are handed over", async () => {
  const { server, page } = await open("two_collectors.dfm");
  try {
    await tree(page).getByRole("treeitem", { name: "Trovebar1", exact: true }).click();
    await until(async () => (await server.state()).selection[0] === "Trovebar1", "Trovebar1 to be selected");
    await page.keyboard.press("Delete");
    const box = page.getByRole("alertdialog");
    await box.waitFor();
    await box.getByRole("button", { name: "OK" }).click();
    await until(async () => {
      const s = await server.state();
      return s.collectors.length === 1 && JSON.stringify(s.collectors[0].NVCs.map((r) => r.Name).sort()) === '["Query1","Table1"]';
    }, "Trovebar2 to take over Table1 and Query1");
    await until(async () => (await tree(page).getByRole("treeitem", { name: "Trovebar1", exact: true }).count()) === 0,
      "the tree to drop the deleted collector");
    const lines = await until(async () => {
      const all = await transcriptLines(page);
      return all.some((l) => l.command === "delete Trovebar1") && all;
    }, "the Delete in the transcript");
    const message = lines.find((l) => l.event === "message");
    assert.match(message.text, /moved to "Trovebar2"/);
    const deleted = lines.find((l) => l.event === "action" && l.command === "delete Trovebar1");
    assert.equal(deleted.line, message.line, "the message belongs to the Delete");
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the keyboard drops from the palette; Save As writes only inside the form's folder, and a new form asks for a name", async () => {
  const { server, page } = await open(null);
  try {
    // The keyboard drops too: Enter chooses the class, Enter on the form drops it.
    const timer = page.getByRole("toolbar", { name: "Palette" }).getByRole("button", { name: "TTimer", exact: true });
    await timer.focus();
    await page.keyboard.press("Enter");
    assert.equal(await timer.getAttribute("aria-pressed"), "true");
    await page.locator("#form").focus();
    await page.keyboard.press("Enter");
    await until(async () => (await server.state()).components.some((c) => c.name === "Timer1"), "Enter to drop the timer");
    fs.mkdirSync(path.join(server.dir, "sub"));
    fs.symlinkSync(path.dirname(server.dir), path.join(server.dir, "away"));
    await page.getByRole("button", { name: "Save", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Save As" });
    await dialog.waitFor();
    const field = dialog.getByRole("textbox");
    for (const outside of ["../escaped.dfm", path.join(path.dirname(server.dir), "escaped.dfm"), "away/escaped.dfm",
      "sub/../../escaped.dfm", "notes.txt"]) {
      await field.fill(outside);
      await field.press("Enter");
      await until(async () => (await dialog.getByRole("alert").textContent()).includes(outside), `${outside} to be refused`);
    }
    assert.equal(fs.existsSync(path.join(path.dirname(server.dir), "escaped.dfm")), false, "nothing was written outside");
    assert.deepEqual(fs.readdirSync(server.dir).sort(), ["away", "sub"]);
    await field.fill("sub/first");
    await field.press("Enter");
    await until(async () => (await page.getByRole("dialog").count()) === 0, "the dialog to close once saved");
    assert.match(fs.readFileSync(path.join(server.dir, "sub", "first.dfm"), "utf8"), /^object Form1: TForm1/);
    // The next save goes to the same file without asking.
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await until(async () => {
      const lines = await transcriptLines(page);
      return lines.filter((l) => l.event === "action" && /^save .*sub\/first\.dfm text$/.test(l.command)).length === 2;
    }, "the second save to the same file");
    assert.equal(await page.getByRole("dialog").count(), 0);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the form stays where it is when the palette arrives, so a point aimed at it before still hits it", async () => {
  const server = await serve("designer.dfm");
  const page = await chrome.context.newPage();
  let letPaletteThrough;
  const held = new Promise((done) => (letPaletteThrough = done));
  await page.route("**/palette", async (route) => {
    await held;
    await route.continue();
  });
  try {
    await page.goto(server.url);
    await page.waitForFunction(() => window.trovix.frames > 0);
    const before = await page.locator("#form").boundingBox();
    letPaletteThrough();
    await page.getByRole("toolbar", { name: "Palette" }).getByRole("button", { name: "TTimer", exact: true }).waitFor();
    assert.deepEqual(await page.locator("#form").boundingBox(), before);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the palette shows whole rows of classes, also after it is scrolled, and scrolls to its last one", async () => {
  const { server, page } = await open("designer.dfm");
  try {
    const palette = page.getByRole("toolbar", { name: "Palette" });
    await palette.getByRole("button", { name: "TTrovebar", exact: true }).waitFor();
    // Each button the strip shows at all, it shows whole; what it does not show is a scroll away.
    const cut = () =>
      palette.evaluate((strip) => {
        const shown = strip.getBoundingClientRect();
        const top = shown.top + strip.clientTop;
        const bottom = top + strip.clientHeight;
        return [...strip.querySelectorAll("button")]
          .map((b) => [b.dataset.class, b.getBoundingClientRect()])
          .filter(([, r]) => r.bottom > top && r.top < bottom && (r.top < top || r.bottom > bottom))
          .map(([name]) => name);
      });
    assert.deepEqual(await cut(), []);
    const box = await palette.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    for (let turn = 0; turn < 12; ++turn) {
      await page.mouse.wheel(0, 40);
      await until(async () => (await cut()).length === 0, "the strip to rest on whole rows");
    }
    const last = palette.getByRole("button", { name: "TTrovebar", exact: true });
    assert.ok(await last.evaluate((b) => {
      const r = b.getBoundingClientRect();
      const strip = b.closest('[role="toolbar"]').getBoundingClientRect();
      return r.top >= strip.top && r.bottom <= strip.bottom;
    }), "the last row is in sight at the end");
  } finally {
    await page.close();
    await server.stop();
  }
});

test("what opening the form told, an ancestor not found, shows in the page's messages", async () => {
  const { server, page } = await open("orphan.dfm", ["--stand-ins"]);
  try {
    const messages = page.getByRole("log", { name: "Messages" });
    await until(async () => (await messages.locator("li").count()) === 1, "the message of the open");
    assert.match(await messages.textContent(), /warning: .*TOrders.*read as it stands, without its ancestor/);
    const end = await server.stop(true);
    assert.match(end.stderr, /without its ancestor/, "the terminal is told too");
  } finally {
    await page.close();
    fs.rmSync(server.dir, { recursive: true, force: true });
  }
});
