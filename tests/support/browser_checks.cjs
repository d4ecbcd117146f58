// What the browser checks of the generated pages share: a page rendered by the VBScript runner,
// loaded from a file in headless Chromium with every other request recorded and answered with
// an empty page; the list of failures; the run of the checks named on the command line.
//
// A check script calls runChecks(checks) and is run as
//   node <script> <playwright-core dir> <pages dir> <checks...>
// It prints one line per failure; exit code 1 when any failed.
'use strict';
const path = require('path');
const fs = require('fs');

const [playwrightDir, pagesDir, ...wanted] = process.argv.slice(2);

const BASE = 'http://sito.test/';
const failures = [];
function fail(check, text) { failures.push(`${check}: ${text}`); }
function expectEq(check, what, actual, expected) {
    if (actual !== expected) fail(check, `${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}
function expectTrue(check, what, cond, detail) {
    if (!cond) fail(check, `${what}${detail === undefined ? '' : ': ' + detail}`);
}
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Opens the pages folder's `file` served as BASE + `pageName` in a new context (`contextOptions`
// as browser.newContext takes them), recording script errors, dialogs ({type, message}, each
// accepted) and every other request.
async function openPage(browser, file, pageName, contextOptions = {}) {
    const context = await browser.newContext(contextOptions);
    const page = await context.newPage();
    const html = fs.readFileSync(path.join(pagesDir, file));
    const state = { errors: [], requests: [], dialogs: [] };
    let served = false;
    await page.route('**/*', async (route) => {
        const req = route.request();
        const url = req.url();
        if (!served && url === BASE + pageName) {
            served = true;
            return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
        }
        state.requests.push({ url, method: req.method(), body: req.postData() || '' });
        if (req.resourceType() === 'image') return route.fulfill({ status: 404, body: '' });
        return route.fulfill({ status: 200, contentType: 'text/html', body: '<html><body>altra pagina</body></html>' });
    });
    page.on('pageerror', (e) => state.errors.push(String(e)));
    page.on('console', (m) => {
        if (m.type() === 'error' && !/Failed to load resource/.test(m.text())) state.errors.push(m.text());
    });
    page.on('dialog', async (d) => {
        state.dialogs.push({ type: d.type(), message: d.message() });
        await d.accept();
    });
    await page.goto(BASE + pageName);
    await page.waitForLoadState('load');
    return { context, page, state };
}

// The dialogs' messages, joined by "|".
function dialogText(state) {
    return state.dialogs.map((d) => d.message).join('|');
}

// The navigations (documents) requested after the page loaded, images left out.
function navigations(state) {
    return state.requests.filter((r) => !/\.(jpg|png|ico)$/i.test(new URL(r.url).pathname));
}

async function waitForNavigation(state, count = 1) {
    for (let i = 0; i < 50 && navigations(state).length < count; i++) await pause(50);
    return navigations(state);
}

// Runs the checks named on the command line, each as checks[name](browser, name), in Debian's
// chromium (ZOLVENT_CHROMIUM names another); prints the failures and exits.
function runChecks(checks) {
    const { chromium } = require(playwrightDir);
    (async () => {
        const browser = await chromium.launch({
            executablePath: process.env.ZOLVENT_CHROMIUM || '/usr/bin/chromium',
            args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                   '--disable-component-update', '--disable-sync'],
        });
        try {
            for (const name of wanted) {
                if (!checks[name]) { fail(name, 'unknown check'); continue; }
                try { await checks[name](browser, name); } catch (e) { fail(name, String(e && e.stack || e)); }
            }
        } finally {
            await browser.close();
        }
        for (const f of failures) console.log(f);
        process.exit(failures.length ? 1 : 0);
    })();
}

module.exports = {
    BASE, fail, expectEq, expectTrue, pause, openPage, dialogText, navigations, waitForNavigation, runChecks,
};
