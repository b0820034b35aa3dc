// The page's screen as the browser tests look at it: the editor's own F12 screenshots, kept in
// the page, and waits until given pixels show given colours.
// tab() gives the tab to look at (a test may open others); fail(what) ends the test.
export function screenSteps(tab, fail, log, timeout) {
  async function shot() {
    await tab().keyboard.press("F12");
    const handle = await tab().waitForFunction(() => AnsimalPage.takeShot(), null, { timeout });
    return Buffer.from(await handle.evaluate((rgba) => Array.from(rgba)));
  }
  const hex = (rgba, x, y) => rgba.subarray((y * 640 + x) * 4, (y * 640 + x) * 4 + 3).toString("hex");

  // Screenshots until every [x, y, rgb] shows its colour.
  async function waitPixels(what, ...points) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const rgba = await shot();
      if (points.every(([x, y, rgb]) => hex(rgba, x, y) === rgb)) return log(what);
      if (Date.now() > deadline) await fail(`waited for ${what}: ${points.map(([x, y]) => `${x},${y}=${hex(rgba, x, y)}`)}`);
      await tab().waitForTimeout(50);
    }
  }
  return { shot, hex, waitPixels };
}
