// Loads the query page as the VBScript runner rendered it in headless Chromium and checks its
// client scripts: no script errors, and what cambiaRighe, refreshGridWidth, cambiaQuery, the
// Enter key, the check boxes of the edit form and the load handler do.
//
//   node page_browser_check.cjs <playwright-core dir> <pages dir> <checks...>
//
// Each check names the rendered pages it needs (see `checks` below): grid.html (a grid of many
// columns on page 2, no filter), grid50.html (the same asked at 50 %), filtro.html (a query with
// a filter value chosen, on page 2), edit.html (a record of a table with a check box, opened
// with gridw 700). The pages are served as http://sito.test/Pagina.asp; every other request is
// recorded and answered with an empty page. Prints one line per failure; exit code 1 when any
// failed.
'use strict';
const { BASE, fail, expectEq, expectTrue, pause, navigations, waitForNavigation, openPage, dialogText, runChecks } =
    require('../support/browser_checks.cjs');

const PAGE = BASE + 'Pagina.asp';

// Opens `file` as the page, with a window `width` pixels wide, recording script errors, dialogs
// and every other request.
const open = (browser, file, width = 1280) =>
    openPage(browser, file, 'Pagina.asp', { viewport: { width, height: 800 } });

// The posted fields: every value of `name`, in order.
function values(body, name) {
    return [...new URLSearchParams(body)].filter(([k]) => k === name).map(([, v]) => v);
}
function value(body, name) {
    const all = values(body, name);
    return all.length === 1 ? all[0] : `(${all.length} values: ${JSON.stringify(all)})`;
}

// The grid's width when nothing can shrink any more, measured apart from the page's script.
async function minimumGridWidth(page) {
    return page.evaluate(() => {
        const t = document.querySelector('table.grid').cloneNode(true);
        t.style.width = 'min-content';
        const holder = document.createElement('div');
        holder.style.cssText = 'position:absolute;left:0;top:0;width:1px;visibility:hidden';
        holder.appendChild(t);
        document.body.appendChild(holder);
        const w = t.offsetWidth;
        holder.remove();
        return w;
    });
}

const checks = {
    // Rows per page: an alert outside 1 to 500, a post on page 1 otherwise.
    async righe(browser, name) {
        for (const bad of ['abc', '0', '501', '', '-4']) {
            const { context, page, state } = await open(browser, 'grid.html');
            expectEq(name, 'script errors', state.errors.join(' | '), '');
            await page.fill('#txtRighe', bad);
            await page.click('text=Righe da visualizzare');
            await pause(200);
            expectEq(name, `alert for "${bad}"`, dialogText(state), 'Inserire un numero di righe compreso tra 1 e 500.');
            expectEq(name, `focus after "${bad}"`, await page.evaluate(() => document.activeElement && document.activeElement.id), 'txtRighe');
            expectEq(name, `requests after "${bad}"`, navigations(state).length, 0);
            await context.close();
        }
        for (const [typed, sent] of [[' 25 ', '25'], ['500', '500'], ['1', '1'], ['12x', '12']]) {
            const { context, page, state } = await open(browser, 'grid.html');
            const qry = await page.$eval('#selQry', (s) => s.value);
            await page.fill('#txtRighe', typed);
            await page.click('text=Righe da visualizzare');
            const nav = await waitForNavigation(state);
            expectEq(name, `dialogs for "${typed}"`, dialogText(state), '');
            if (nav.length !== 1) { fail(name, `"${typed}" made ${nav.length} requests`); await context.close(); continue; }
            expectEq(name, 'method', nav[0].method, 'POST');
            expectEq(name, 'target', nav[0].url, PAGE);
            expectEq(name, `righe for "${typed}"`, value(nav[0].body, 'righe'), sent);
            expectEq(name, 'pg', value(nav[0].body, 'pg'), '1');
            expectEq(name, 'nav', value(nav[0].body, 'nav'), '');
            expectEq(name, 'qry kept', value(nav[0].body, 'qry'), qry);
            await context.close();
        }
    },

    // Enter applies the rows only in the rows box; in any other box it does nothing.
    async invio(browser, name) {
        let { context, page, state } = await open(browser, 'grid.html');
        await page.fill('#txtRighe', '30');
        await page.press('#txtRighe', 'Enter');
        let nav = await waitForNavigation(state);
        await pause(200);
        expectEq(name, 'requests after Enter in the rows box', navigations(state).length, 1);
        if (nav.length) {
            expectEq(name, 'righe', value(nav[0].body, 'righe'), '30');
            expectEq(name, 'pg', value(nav[0].body, 'pg'), '1');
        }
        await context.close();
        ({ context, page, state } = await open(browser, 'grid.html'));
        await page.fill('#txtRighe', '999');
        await page.press('#txtRighe', 'Enter');
        await pause(300);
        expectEq(name, 'Enter with 999', dialogText(state), 'Inserire un numero di righe compreso tra 1 e 500.');
        expectEq(name, 'requests after Enter with 999', navigations(state).length, 0);
        await context.close();
        ({ context, page, state } = await open(browser, 'grid.html'));
        await page.fill('#txtGridWidth', '80');
        await page.press('#txtGridWidth', 'Enter');
        await pause(300);
        expectEq(name, 'requests after Enter in the width box', navigations(state).length, 0);
        expectEq(name, 'dialogs after Enter in the width box', dialogText(state), '');
        await context.close();
        ({ context, page, state } = await open(browser, 'edit.html'));
        await page.press('#c1', 'Enter');
        await pause(300);
        expectEq(name, 'requests after Enter in a record field', navigations(state).length, 0);
        await context.close();
    },

    // The grid width: a percentage the grid can take, one it cannot (alert with the minimum,
    // grid unchanged, the last accepted value back), and values outside 10 to 100.
    async larghezza(browser, name) {
        let { context, page, state } = await open(browser, 'grid.html', 1280);
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        await page.fill('#txtGridWidth', '90');
        await page.click('button.grid-refresh');
        await pause(100);
        expectEq(name, 'dialogs at 90 %', dialogText(state), '');
        const at90 = await page.evaluate(() => {
            const cs = getComputedStyle(document.body);
            const avail = document.body.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight) - 40;
            return {
                want: Math.floor(avail * 90 / 100),
                grid: document.querySelector('table.grid').offsetWidth,
                box: document.querySelector('.grid-box').offsetWidth,
                perc: document.getElementById('gridperc').value,
                gridw: document.getElementById('gridw').value,
            };
        });
        expectEq(name, 'grid width at 90 %', at90.grid, at90.want);
        expectEq(name, 'box width at 90 %', at90.box, at90.want + 40);
        expectEq(name, 'gridperc at 90 %', at90.perc, '90');
        expectEq(name, 'gridw at 90 %', at90.gridw, String(at90.box));
        // A double click opens the row, posting the width the box has now.
        await page.dblclick('table.grid tr:nth-child(2) td');
        const nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `double click made ${nav.length} requests`);
        else {
            expectEq(name, 'double click azione', value(nav[0].body, 'azione'), 'edit');
            expectTrue(name, 'double click chiavi', /^\d+$/.test(value(nav[0].body, 'chiavi')), value(nav[0].body, 'chiavi'));
            expectEq(name, 'double click gridw', value(nav[0].body, 'gridw'), String(at90.box));
            expectEq(name, 'double click gridperc', value(nav[0].body, 'gridperc'), '90');
        }
        await context.close();

        // A narrow window: 50 % is less than the grid's columns need.
        ({ context, page, state } = await open(browser, 'grid.html', 700));
        const before = await page.evaluate(() => ({
            grid: document.querySelector('table.grid').offsetWidth,
            box: document.querySelector('.grid-box').offsetWidth,
            gridw: document.getElementById('gridw').value,
        }));
        const minimum = await minimumGridWidth(page);
        await page.fill('#txtGridWidth', '50');
        await page.click('button.grid-refresh');
        await pause(100);
        const m = /^La griglia non puo' essere ridotta al 50%: larghezza minima (\d+) px\.$/.exec(dialogText(state));
        if (!m) fail(name, `alert at 50 %: ${JSON.stringify(state.dialogs)}`);
        else expectTrue(name, 'minimum width in the alert', Math.abs(Number(m[1]) - minimum) <= 2, `${m[1]} px, the columns need ${minimum} px`);
        const after = await page.evaluate(() => ({
            grid: document.querySelector('table.grid').offsetWidth,
            box: document.querySelector('.grid-box').offsetWidth,
            txt: document.getElementById('txtGridWidth').value,
            perc: document.getElementById('gridperc').value,
            gridw: document.getElementById('gridw').value,
        }));
        expectEq(name, 'grid width after 50 %', after.grid, before.grid);
        expectEq(name, 'box width after 50 %', after.box, before.box);
        expectEq(name, 'width box after 50 %', after.txt, '100');
        expectEq(name, 'gridperc after 50 %', after.perc, '100');
        expectEq(name, 'gridw after 50 %', after.gridw, before.gridw);
        // After an accepted 95 %, a refused value puts 95 back.
        state.dialogs.length = 0;
        await page.fill('#txtGridWidth', '95');
        await page.click('button.grid-refresh');
        await page.fill('#txtGridWidth', '50');
        await page.click('button.grid-refresh');
        await pause(100);
        expectEq(name, 'dialogs after 95 then 50', state.dialogs.length, 1);
        expectEq(name, 'width box after 95 then 50', await page.$eval('#txtGridWidth', (x) => x.value), '95');
        expectEq(name, 'gridperc after 95 then 50', await page.$eval('#gridperc', (x) => x.value), '95');
        expectEq(name, 'requests', navigations(state).length, 0);
        await context.close();

        for (const bad of ['5', '101', 'abc', '']) {
            ({ context, page, state } = await open(browser, 'grid.html'));
            await page.fill('#txtGridWidth', bad);
            await page.click('button.grid-refresh');
            await pause(100);
            expectEq(name, `alert for "${bad}"`, dialogText(state), 'Inserire una percentuale compresa tra 10 e 100.');
            expectEq(name, `focus after "${bad}"`, await page.evaluate(() => document.activeElement && document.activeElement.id), 'txtGridWidth');
            await context.close();
        }
        // A decimal comma counts as a point (set by script: the box takes three characters).
        ({ context, page, state } = await open(browser, 'grid.html', 1280));
        await page.$eval('#txtGridWidth', (x) => { x.value = '80,5'; });
        await page.click('button.grid-refresh');
        await pause(100);
        expectEq(name, 'dialogs at 80,5', dialogText(state), '');
        expectEq(name, 'gridperc at 80,5', await page.$eval('#gridperc', (x) => x.value), '80.5');
        await context.close();
    },

    // The page rendered after a post of 50 %: on load the width is applied again without alerts;
    // in a window too narrow for it, the grid stays whole and the box shows 100 again.
    async caricamento(browser, name) {
        let { context, page, state } = await open(browser, 'grid50.html', 700);
        await pause(100);
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        expectEq(name, 'dialogs on load (narrow)', dialogText(state), '');
        expectEq(name, 'width box on load (narrow)', await page.$eval('#txtGridWidth', (x) => x.value), '100');
        expectEq(name, 'gridperc on load (narrow)', await page.$eval('#gridperc', (x) => x.value), '100');
        const narrow = await page.evaluate(() => ({
            box: document.querySelector('.grid-box').offsetWidth,
            gridw: document.getElementById('gridw').value,
        }));
        expectEq(name, 'gridw on load (narrow)', narrow.gridw, String(narrow.box));
        await context.close();
        ({ context, page, state } = await open(browser, 'grid50.html', 1600));
        await pause(100);
        expectEq(name, 'dialogs on load (wide)', dialogText(state), '');
        const wide = await page.evaluate(() => {
            const cs = getComputedStyle(document.body);
            const avail = document.body.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight) - 40;
            return {
                want: Math.floor(avail * 50 / 100),
                grid: document.querySelector('table.grid').offsetWidth,
                box: document.querySelector('.grid-box').offsetWidth,
                gridw: document.getElementById('gridw').value,
                perc: document.getElementById('gridperc').value,
            };
        });
        expectEq(name, 'grid width on load (wide)', wide.grid, wide.want);
        expectEq(name, 'gridw on load (wide)', wide.gridw, String(wide.box));
        expectEq(name, 'gridperc on load (wide)', wide.perc, '50');
        await context.close();
    },

    // Changing the query resets the filter to "-- Tutti --" and the page to 1; changing the
    // filter returns to page 1 too; a pager button goes to its page keeping the filter.
    async query(browser, name) {
        let { context, page, state } = await open(browser, 'filtro.html');
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        const chosen = await page.$eval('#selNominativo', (s) => s.value);
        expectTrue(name, 'a filter value is chosen', chosen !== '', JSON.stringify(chosen));
        expectEq(name, 'page shown', await page.$eval('#pg', (x) => x.value), '2');
        const other = await page.$eval('#selQry', (s) => [...s.options].find((o) => !o.selected).value);
        await page.selectOption('#selQry', other);
        let nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `cambiaQuery made ${nav.length} requests`);
        else {
            expectEq(name, 'qry', value(nav[0].body, 'qry'), other);
            expectEq(name, 'selNominativo', value(nav[0].body, 'selNominativo'), '');
            expectEq(name, 'pg', value(nav[0].body, 'pg'), '1');
            expectEq(name, 'nav', value(nav[0].body, 'nav'), '');
            expectEq(name, 'azione', value(nav[0].body, 'azione'), '');
        }
        await context.close();
        ({ context, page, state } = await open(browser, 'filtro.html'));
        const otherValue = await page.$eval('#selNominativo', (s) => [...s.options].find((o) => !o.selected && o.value !== '').value);
        await page.selectOption('#selNominativo', otherValue);
        nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `cambiaGruppo made ${nav.length} requests`);
        else {
            expectEq(name, 'filter value posted', value(nav[0].body, 'selNominativo'), otherValue);
            expectEq(name, 'pg after the filter', value(nav[0].body, 'pg'), '1');
        }
        await context.close();
        ({ context, page, state } = await open(browser, 'filtro.html'));
        await page.click('.pager button:not(.cur)');
        nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `a pager button made ${nav.length} requests`);
        else {
            expectEq(name, 'filter kept by the pager', value(nav[0].body, 'selNominativo'), chosen);
            expectEq(name, 'pg by the pager', value(nav[0].body, 'pg'), '1');
        }
        await context.close();
    },

    // The edit form: the box as wide as the grid box was; a check box posts "0" then "1" when
    // ticked and "0" alone when not, and its label follows it.
    async modifica(browser, name) {
        let { context, page, state } = await open(browser, 'edit.html');
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        expectEq(name, 'edit box width', await page.$eval('#boxEdit', (b) => b.offsetWidth), 700);
        const box = await page.$('input[type=checkbox]');
        if (!box) { fail(name, 'no check box'); await context.close(); return; }
        const id = await box.evaluate((b) => b.id);
        const j = id.slice(1);
        const label = () => page.$eval('#lbB' + j, (x) => x.textContent);
        const wasTicked = await box.isChecked();
        expectEq(name, 'label on load', await label(), wasTicked ? 'Vero' : 'Falso');
        await box.click();
        expectEq(name, 'label after one click', await label(), wasTicked ? 'Falso' : 'Vero');
        if (wasTicked) await box.click();
        expectEq(name, 'label ticked', await label(), 'Vero');
        await page.click('text=Salva modifiche');
        let nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `Salva made ${nav.length} requests`);
        else {
            expectEq(name, 'azione', value(nav[0].body, 'azione'), 'salva');
            expectEq(name, 'ticked box posts', JSON.stringify(values(nav[0].body, id)), '["0","1"]');
            expectTrue(name, 'chiavi', value(nav[0].body, 'chiavi') !== '', nav[0].body);
            expectTrue(name, 'token', value(nav[0].body, 'token') !== '', nav[0].body);
        }
        await context.close();
        ({ context, page, state } = await open(browser, 'edit.html'));
        if (await page.isChecked('#' + id)) await page.click('#' + id);
        expectEq(name, 'label unticked', await label(), 'Falso');
        await page.click('text=Salva modifiche');
        nav = await waitForNavigation(state);
        if (nav.length === 1) expectEq(name, 'unticked box posts', JSON.stringify(values(nav[0].body, id)), '["0"]');
        else fail(name, `Salva made ${nav.length} requests`);
        await context.close();
        // Back to the grid keeps the query, the filter and the rows per page.
        ({ context, page, state } = await open(browser, 'edit.html'));
        await page.click('text=Torna alla griglia');
        nav = await waitForNavigation(state);
        if (nav.length === 1) {
            expectEq(name, 'back azione', value(nav[0].body, 'azione'), 'griglia');
            expectTrue(name, 'back keeps qry', /^\d+$/.test(value(nav[0].body, 'qry')), value(nav[0].body, 'qry'));
            expectTrue(name, 'back keeps righe', /^\d+$/.test(value(nav[0].body, 'righe')), value(nav[0].body, 'righe'));
        } else fail(name, `Torna alla griglia made ${nav.length} requests`);
        await context.close();
    },
};

runChecks(checks);
