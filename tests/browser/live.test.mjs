// The live designer as a person uses it, in a real browser.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { browser, clientPoint, serve, until } from "./harness.mjs";

let chrome;
before(async () => (chrome = await browser()));
after(async () => chrome && (await chrome.close()));

async function open(fixture) {
  const server = await serve(fixture);
  const page = await chrome.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.trovix.frames > 0);
  return { server, page };
}

const bar = (state) => state.collectors.find((c) => c.name === "Trovebar1");

// Whether the page's picture is, pixel for pixel, the server's picture of the form.
async function pictureMatches(page) {
  return page.evaluate(async () => {
    const canvas = document.getElementById("form");
    const image = await createImageBitmap(await (await fetch("/frame.png")).blob(), { colorSpaceConversion: "none" });
    if (image.width !== canvas.width || image.height !== canvas.height) return false;
    const copy = new OffscreenCanvas(image.width, image.height).getContext("2d");
    copy.drawImage(image, 0, 0);
    const want = copy.getImageData(0, 0, image.width, image.height).data;
    const have = canvas.getContext("2d").getImageData(0, 0, image.width, image.height).data;
    for (let i = 0; i < want.length; ++i) if (want[i] !== have[i]) return false;
    return true;
  });
}

// Waits until the bar has retracted after the first pass.
function retracted(server) {
  return until(async () => {
    const s = await server.state();
    return bar(s).FHidden && bar(s).Top === -52 && s;
  }, "the bar to retract after the first pass");
}

// Slides the bar in by touching its strip, and waits until it is in.
async function slideIn(page, server) {
  const state = await retracted(server);
  const strip = await clientPoint(page, state, 200, 1);
  await page.mouse.move(strip.x, strip.y);
  return until(async () => {
    const s = await server.state();
    return !bar(s).FHidden && bar(s).Top === 0 && s;
  }, "the bar to slide in");
}

async function rightPress(page, state, index) {
  const [x, y, w, h] = bar(state).NVCs[index].Button.bounds;
  const at = await clientPoint(page, state, x + w / 2, y + h / 2);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down({ button: "right" });
  await page.mouse.up({ button: "right" });
  return page.getByRole("menu").first();
}

test("hovering the strip slides the bar in frame by frame, and leaving lets it retract", async () => {
  const { server, page } = await open("collector.dfm");
  try {
    await retracted(server);
    const seen = () => page.evaluate(() => ({ frames: window.trovix.frames, sequence: window.trovix.sequence }));
    const before = await seen();
    await slideIn(page, server);
    await until(() => pictureMatches(page), "the page to show the bar as the server painted it");
    // The slide is painted step by step, each step a repaint of its own; the page draws them as
    // they come, or, when it is behind (a busy machine), the latest of them in one.
    const after = await seen();
    assert.ok(after.sequence - before.sequence >= 3, `the slide was ${after.sequence - before.sequence} repaints`);
    assert.ok(after.frames > before.frames, "the page drew the slide");
    await page.mouse.move(990, 690);
    await until(async () => bar(await server.state()).FHidden, "the bar to retract once the mouse has left");
    await until(async () => bar(await server.state()).Top === -52, "the bar to reach its strip");
    await until(() => pictureMatches(page), "the page to show the retracted bar");
  } finally {
    await page.close();
    await server.stop();
  }
});

test("a right press on a button opens its menu with the exact captions", async () => {
  const { server, page } = await open("collector.dfm");
  try {
    const state = await slideIn(page, server);
    const menu = await rightPress(page, state, 0);
    await menu.waitFor();
    const items = await menu.evaluate((node) =>
      [...node.children].map((item) =>
        item.getAttribute("role") === "separator"
          ? "-"
          : item.getAttribute("aria-label") || item.firstChild.textContent +
            (item.getAttribute("aria-disabled") === "true" ? " (disabled)" : "")));
    assert.deepEqual(items.slice(-6), [
      'About "Table1"',
      "Move To (disabled)",
      'Change Title of "Table1"',
      'Delete "Table1"',
      "MOVE LEFT (disabled)",
      "MOVE RIGHT",
    ]);
    assert.equal(await page.getByRole("menuitem", { name: "MOVE RIGHT", exact: true }).count(), 1);
    const picked = (await server.state()).selection;
    assert.deepEqual(picked, ["Table1"], "the press selected the button's component");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Escape");
    await until(async () => (await page.getByRole("menu").count()) === 0, "Escape to close the menu");

    // A verb of the component's editor runs from the menu, on the line of the choice that ran it.
    await (await rightPress(page, state, 0)).waitFor();
    await page.getByRole("menuitem", { name: "Fields Editor...", exact: true }).click();
    const events = async () =>
      (await page.getByRole("log", { name: "Transcript" }).locator("li").allTextContents()).map((line) => JSON.parse(line));
    const verb = await until(async () => (await events()).find((e) => e.event === "verb"), "the verb in the transcript");
    const popup = (await events()).filter((e) => e.event === "popup").at(-1);
    assert.deepEqual([verb.component, verb.verb, verb.line], ["Table1", "Fields Editor...", popup.line + 1]);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the Change Title dialog takes a new title, and the button shows it", async () => {
  const { server, page } = await open("collector.dfm");
  try {
    const state = await slideIn(page, server);
    await rightPress(page, state, 1);
    await page.getByRole("menuitem", { name: 'Change Title of "Query1"' }).click();
    const dialog = page.getByRole("dialog", { name: "Title of Query1" });
    await dialog.waitFor();
    const field = dialog.getByRole("textbox", { name: "Title" });
    assert.equal(await field.inputValue(), "Query1");
    await field.fill("Customers");
    await page.keyboard.press("Enter");
    await until(async () => (await page.getByRole("dialog").count()) === 0, "the dialog to close");
    await until(async () => bar(await server.state()).NVCs[1].Button.Caption === "Customers", "the new title on the button");
    await until(() => page.evaluate(() => window.trovix.unsaved), "the page to know of the unsaved change");
    const end = await server.stop();
    assert.equal(end.code, 0);
    assert.match(end.stderr, /unsaved changes/);
  } finally {
    await page.close();
  }
});

test("the About box is an alert dialog with the component's facts and OK", async () => {
  const { server, page } = await open("collector.dfm");
  try {
    const state = await slideIn(page, server);
    await rightPress(page, state, 2);
    await page.getByRole("menuitem", { name: 'About "Timer1"' }).press("Enter");
    const box = page.getByRole("alertdialog");
    await box.waitFor();
    const text = await box.innerText();
    for (const line of ["Title: Timer1", "Name:  Timer1", "Class: TTimer", "Inherited Class: TComponent"])
      assert.ok(text.includes(line), `the About box says ${JSON.stringify(line)}: ${JSON.stringify(text)}`);
    await box.getByRole("button", { name: "OK" }).click();
    await until(async () => (await page.getByRole("alertdialog").count()) === 0, "OK to close the box");
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the state and nothing else is served to read", async () => {
  const { server, page } = await open(null);
  try {
    const state = await page.evaluate(async () => (await fetch("/state")).json());
    assert.equal(state.name, "Form1");
    assert.equal(state.clientWidth, 640);
    assert.equal(state.clientHeight, 480);
    const missing = await page.evaluate(async () => (await fetch("/etc/passwd")).status);
    assert.equal(missing, 404);
  } finally {
    await page.close();
    await server.stop();
  }
});

test("the keyboard walks the menu into the Move To submenu and moves the component to the other collector", async () => {
  const { server, page } = await open("two_collectors.dfm");
  try {
    const state = await slideIn(page, server);
    const menu = await rightPress(page, state, 0);
    await menu.waitFor();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    const moveTo = page.getByRole("menuitem", { name: "Move To" });
    assert.equal(await moveTo.evaluate((item) => item === document.activeElement), true, "Move To has the focus");
    await page.keyboard.press("ArrowRight");
    const submenu = page.getByRole("menu", { name: "Move To" });
    await submenu.waitFor();
    assert.deepEqual(await submenu.getByRole("menuitem").allTextContents(), ["Trovebar2"]);
    await page.keyboard.press("Enter");
    await until(async () => {
      const collectors = (await server.state()).collectors;
      const names = (name) => collectors.find((c) => c.name === name).NVCs.map((record) => record.Name);
      return JSON.stringify([names("Trovebar1"), names("Trovebar2")]) === JSON.stringify([["Query1"], ["Table1"]]);
    }, "Table1 to move to Trovebar2");
    assert.equal(await page.getByRole("menu").count(), 0, "the menu closed");
  } finally {
    await page.close();
    await server.stop();
  }
});
