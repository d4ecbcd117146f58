// Loads Northwind's table pages built from the tables' Access properties (rendered by the
// VBScript runner) in headless Chromium: lists, labels and errors as a visitor sees them, and
// what the form posts.
//
//   node meta_browser_check.cjs <playwright-core dir> <pages dir> <checks...>
//
// With ZOLVENT_SCREENSHOT set, the check "ordine" also saves a picture of the Orders form there.
'use strict';
const { BASE, fail, expectEq, expectTrue, navigations, waitForNavigation, openPage, runChecks } =
    require('../support/browser_checks.cjs');

const DETAILS = 'Order%20Details.asp';

const checks = {
    // New on the lines of order 10248: the order filled in, the product chosen by name.
    async nuovo(browser, name) {
        const { context, page, state } = await openPage(browser, 'nuovo.html', DETAILS);
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        expectEq(name, 'Product label', (await page.textContent('label[for="fld_ProductID"]')).trim(), 'Product *');
        // 830 orders: a box for the code, the order's name beside it.
        expectEq(name, 'order code', await page.inputValue('#fld_OrderID'), '10248');
        expectEq(name, 'order shown', (await page.textContent('#testo_OrderID')).trim(),
                 '10248 - Vins et alcools Chevalier');
        expectTrue(name, 'order named beside its box', await page.locator('#testo_OrderID').isVisible());
        const names = await page.$$eval('#fld_ProductID option', (o) => o.map((x) => x.textContent));
        expectTrue(name, 'products listed by name', names.includes('Chai') && names.includes('Queso Cabrales'),
                   JSON.stringify(names.slice(0, 5)));
        await page.selectOption('#fld_ProductID', { label: 'Chai' });
        await page.fill('#fld_UnitPrice', '18,5');
        // Enter in a box sends nothing; Salva sends the form once.
        await page.focus('#fld_UnitPrice');
        await page.keyboard.press('Enter');
        expectEq(name, 'requests after Enter', navigations(state).length, 0);
        await page.click('button.btn-success');
        const nav = await waitForNavigation(state);
        if (nav.length !== 1) return fail(name, `Salva made ${nav.length} requests`);
        expectEq(name, 'Salva target', nav[0].url, BASE + DETAILS);
        const posted = new URLSearchParams(nav[0].body);
        for (const [k, v] of [['azione', 'salva'], ['isNew', '1'], ['fld_OrderID', '10248'], ['fld_ProductID', '1'],
                              ['fld_UnitPrice', '18,5'], ['fld_Quantity', '1'], ['campoRicerca', 'OrderID'],
                              ['valoreRicerca', '=10248']])
            expectEq(name, k, posted.get(k), v);
        await context.close();
    },

    // A refused save: each error next to its field, in the error style, announced.
    async errori(browser, name) {
        const { context, page, state } = await openPage(browser, 'errori.html', DETAILS);
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        const msg = await page.$eval('.msg', (m) => ({ cls: m.className, bg: getComputedStyle(m).backgroundColor }));
        expectEq(name, 'message class', msg.cls, 'msg msg-err');
        expectEq(name, 'message background', msg.bg, 'rgb(248, 215, 218)');
        for (const [field, text] of [['Quantity', 'Quantity must be greater than 0'],
                                     ['Discount', 'You must enter a value with a percent sign.']]) {
            const err = page.locator(`[id="errore_${field}"]`);
            expectTrue(name, `${field} error visible`, await err.isVisible());
            expectEq(name, `${field} error`, await err.textContent(), text);
            expectEq(name, `${field} error colour`, await err.evaluate((e) => getComputedStyle(e).color), 'rgb(167, 29, 42)');
            expectEq(name, `${field} described by its error`,
                     (await page.getAttribute(`[id="fld_${field}"]`, 'aria-describedby')).split(' ').includes(`errore_${field}`), true);
            expectEq(name, `${field} invalid`, await page.getAttribute(`[id="fld_${field}"]`, 'aria-invalid'), 'true');
        }
        expectEq(name, 'UnitPrice has no error', await page.locator('[id="errore_UnitPrice"]').count(), 0);
        await context.close();
    },

    // The Orders form: names in the lists, help under the boxes, the link to the order's lines.
    async ordine(browser, name) {
        const { context, page, state } = await openPage(browser, 'ordine.html', 'Orders.asp',
                                                        { viewport: { width: 1200, height: 900 } });
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        expectEq(name, 'employee', await page.$eval('#fld_EmployeeID', (s) => s.options[s.selectedIndex].text), 'Buchanan, Steven');
        expectEq(name, 'ship via', await page.$eval('#fld_ShipVia', (s) => s.options[s.selectedIndex].text), 'Federal Shipping');
        expectEq(name, 'help', await page.getAttribute('#fld_ShipRegion', 'title'), 'State or province.');
        if (process.env.ZOLVENT_SCREENSHOT) await page.screenshot({ path: process.env.ZOLVENT_SCREENSHOT, fullPage: true });
        await page.click('a.btn-dettagli');
        const nav = await waitForNavigation(state);
        expectEq(name, 'lines link', nav.length ? nav[0].url : '', BASE + 'Order%20Details.asp?campoRicerca=OrderID&valoreRicerca=%3D10248');
        await context.close();
    },
};

runChecks(checks);
