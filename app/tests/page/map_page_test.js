// The generated map page in headless Chromium, against a stand-in of the map script API,
// the IP-to-location script and the place-name service, all served from 127.0.0.1.
//
//   node map_page_test.js PATH_TO_pq_map_page_tool
//
// The tool writes the page with this server's addresses, gives the call texts the script
// bridge sends, and parses the page's answers the way the bridge does.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const tool = process.argv[2];
const KEY = 'Page_test-key_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
const WIDTH = 433;
const HEIGHT = 357;
const START = { lat: 45.5, lng: -73.25 }; // what the IP-to-location stand-in estimates
const P0 = { lat: 45.5, lng: -73.25 };
const P1 = { lat: 48.8566, lng: 2.3522 };
const CLICK = { x: 12, y: 34 };
const PAGE_FUNCTIONS = ['initialize', 'setNormalMap', 'clearMarkers', 'setHybridMap', 'moveTo',
  'getLocation', 'getPoint', 'getDistance', 'addLine', 'addMarker', 'window_onunload'];
// A 1 x 1 PNG for the marker icon.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQ' +
  'DwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const PLACE_XML = '<?xml version="1.0" encoding="UTF-8" standalone="no"?><geonames>' +
  '<geoname><toponymName>Lyon</toponymName><name>Lyon</name><lat>45.74846</lat>' +
  '<lng>4.84671</lng></geoname><geoname><name>Villeurbanne</name></geoname></geonames>';

function findChromium() {
  const candidates = [];
  if (process.env.PQ_CHROMIUM) candidates.push(process.env.PQ_CHROMIUM);
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      if (dir) candidates.push(path.join(dir, name));
    }
  }
  return candidates.find((file) => {
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
}

let server;
let base;
let browserContext;
let page;
let workDir;
let pageHtml = '';
let incompatible = false;
const requests = [];
const errors = [];

function runTool(...args) {
  return execFileSync(tool, args.map(String), { encoding: 'utf8' });
}

function serve(req, res) {
  const url = new URL(req.url, base);
  requests.push(url);
  const send = (type, body) => {
    res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    res.end(body);
  };
  switch (url.pathname) {
    case '/map.html':
      return send('text/html; charset=utf-8', pageHtml);
    case '/maps': {
      const standin = fs.readFileSync(path.join(__dirname, 'map_api_standin.js'), 'utf8');
      return send('text/javascript', (incompatible ? 'window.standinIncompatible = true;\n' : '') +
        standin);
    }
    case '/ip2geo':
      return send('text/javascript',
        `function getLat() { return ${START.lat}; } function getLng() { return ${START.lng}; }`);
    case '/img/marker.png':
      return send('image/png', PNG);
    case '/findNearbyPlaceName':
      return send('text/xml; charset=utf-8', PLACE_XML);
    case '/favicon.ico':
      res.writeHead(204);
      return res.end();
    default:
      res.writeHead(404);
      return res.end();
  }
}

async function loadPage() {
  errors.length = 0;
  await page.goto(`${base}/map.html`, { waitUntil: 'load' });
}

// Runs a call text as the bridge does: one script text in the page's global scope.
async function runCall(text) {
  await page.evaluate((code) => { (0, eval)(code); }, text);
}

function outputValue() {
  return page.evaluate(() => document.getElementsByName('output')[0].value);
}

function assertNoErrors() {
  assert.deepEqual(errors, [], 'script errors or failed requests in the page');
}

function requested(pathname) {
  return requests.filter((url) => url.pathname === pathname);
}

before(async () => {
  assert.ok(tool && fs.existsSync(tool), 'usage: node map_page_test.js PATH_TO_pq_map_page_tool');
  const executablePath = findChromium();
  assert.ok(executablePath, 'chromium not found on PATH (or set PQ_CHROMIUM)');
  let chromium;
  try {
    ({ chromium } = require('playwright-core'));
  } catch (e) {
    assert.fail(`playwright-core is missing: run tools/setup (${e.message})`);
  }

  server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;

  workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pq-map-page-'));
  const pageFile = path.join(workDir, 'map.html');
  runTool('page', pageFile, base, KEY, base, `${base}/img/marker.png`, 3, WIDTH, HEIGHT);
  pageHtml = fs.readFileSync(pageFile, 'utf8');

  // Chromium refuses to start as root with its sandbox; nobody else needs it off.
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pq-chromium-'));
  browserContext = await chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    chromiumSandbox: !asRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  page = browserContext.pages()[0] || await browserContext.newPage();
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  await loadPage();
});

after(async () => {
  if (browserContext) await browserContext.close();
  if (server) server.close();
  if (workDir) fs.rmSync(workDir, { recursive: true, force: true });
});

test('the page loads its two scripts from the configured addresses', () => {
  const maps = requested('/maps');
  assert.equal(maps.length, 1);
  assert.equal(maps[0].searchParams.get('file'), 'api');
  assert.equal(maps[0].searchParams.get('v'), '2.59');
  assert.equal(maps[0].searchParams.get('key'), KEY);
  assert.equal(requested('/ip2geo').length, 1);
  assert.equal(requested('/ip2geo')[0].search, '?v=1');
  assertNoErrors();
});

test('every page function is defined', async () => {
  const types = await page.evaluate((names) => names.map((n) => typeof window[n]), PAGE_FUNCTIONS);
  assert.deepEqual(types, PAGE_FUNCTIONS.map(() => 'function'));
});

test('initialize makes the map at the estimated position with zoom 3 and both controls', async () => {
  const state = await page.evaluate(() => {
    const m = standin.maps[0];
    return {
      maps: standin.maps.length,
      isPageMap: m === map,
      containerId: m.container.id,
      center: [m.center.lat(), m.center.lng()],
      zoom: m.zoom,
      mapType: m.mapType.name,
      controls: m.controls.map((c) => (c instanceof GSmallMapControl ? 'zoom' :
        c instanceof GMapTypeControl ? 'type' : '?')),
      sameControls: m.controls[0] === mapZoom && m.controls[1] === mapType,
    };
  });
  assert.deepEqual(state, {
    maps: 1, isPageMap: true, containerId: 'map_canvas', center: [START.lat, START.lng], zoom: 3,
    mapType: 'normal', controls: ['zoom', 'type'], sameControls: true,
  });
  assertNoErrors();
});

test('the map block lies over the result input from the top-left corner', async () => {
  const layout = await page.evaluate(() => {
    const div = document.getElementById('map_canvas');
    const r = div.getBoundingClientRect();
    const input = document.getElementsByName('output')[0];
    return {
      rect: [r.left, r.top, r.width, r.height],
      top: getComputedStyle(div).top,
      position: getComputedStyle(div).position,
      inputType: input.type,
      inputIsOutput: input === output,
      onunload: document.body.getAttribute('onunload'),
      scripts: document.scripts.length,
    };
  });
  assert.deepEqual(layout, {
    rect: [0, 0, WIDTH, HEIGHT], top: '0px', position: 'absolute', inputType: 'text',
    inputIsOutput: true, onunload: 'window_onunload()', scripts: 3,
  });
});

test('the call texts of the bridge run without a script error', async (t) => {
  const calls = JSON.parse(runTool('calls', base, P0.lat, P0.lng, P1.lat, P1.lng, CLICK.x, CLICK.y));
  const mapState = () => page.evaluate(() => ({
    mapType: map.mapType.name,
    controls: map.controls.length,
    sameControls: map.controls.includes(mapZoom) && map.controls.includes(mapType),
    center: [map.center.lat(), map.center.lng()],
    overlays: map.overlays.map((o) => (o instanceof GMarker ? {
      marker: [o.position.lat(), o.position.lng()],
      image: o.icon.image,
      size: [o.icon.iconSize.width, o.icon.iconSize.height],
      anchor: [o.icon.iconAnchor.x, o.icon.iconAnchor.y],
    } : {
      line: o.points.map((p) => [p.lat(), p.lng()]),
      color: o.color, weight: o.weight, opacity: o.opacity, geodesic: o.options.geodesic,
    })),
    markerImages: document.querySelectorAll('img.standin-marker').length,
  }));

  await t.test('setHybridMap and setNormalMap', async () => {
    await runCall(calls.setHybridMap);
    let s = await mapState();
    assert.equal(s.mapType, 'hybrid');
    assert.equal(s.controls, 0);
    await runCall(calls.setNormalMap);
    s = await mapState();
    assert.equal(s.mapType, 'normal');
    assert.equal(s.controls, 2);
    assert.ok(s.sameControls);
  });

  await t.test('addMarker shows a marker with its icon', async () => {
    assert.equal(calls.addMarker, 'addMarker(45.50000000000000, -73.25000000000000);');
    await runCall(calls.addMarker);
    const s = await mapState();
    assert.deepEqual(s.overlays, [{
      marker: [P0.lat, P0.lng], image: `${base}/img/marker.png`, size: [20, 34], anchor: [9, 34],
    }]);
    await page.waitForFunction(() => document.querySelector('img.standin-marker').complete);
    assert.equal(requested('/img/marker.png').length, 1);
  });

  await t.test('addLine draws a geodesic line', async () => {
    await runCall(calls.addLine);
    const s = await mapState();
    assert.deepEqual(s.overlays[1], {
      line: [[P0.lat, P0.lng], [P1.lat, P1.lng]], color: '#00ff00', weight: 3, opacity: 0,
      geodesic: true,
    });
  });

  await t.test('getDistance writes metres into output', async () => {
    await runCall(calls.getDistance);
    const text = await outputValue();
    const metres = await page.evaluate(([a, b]) =>
      new GLatLng(a.lat, a.lng).distanceFrom(new GLatLng(b.lat, b.lng)), [P1, P0]);
    assert.equal(text, String(metres));
    const parsed = JSON.parse(runTool('parse', 'distance', text));
    assert.ok(Math.abs(parsed.km - metres / 1000) < 1e-9, `${parsed.km} km for ${text} m`);
  });

  await t.test('getLocation writes the place-name answer into output', async () => {
    const before = requested('/findNearbyPlaceName').length;
    await runCall(calls.getLocation);
    const asked = requested('/findNearbyPlaceName');
    assert.equal(asked.length, before + 1);
    assert.equal(asked[asked.length - 1].search, '?lat=45.500000&lng=-73.250000');
    const text = await outputValue();
    assert.equal(text, PLACE_XML);
    assert.deepEqual(JSON.parse(runTool('parse', 'location', text)), { read: true, name: 'Lyon' });
  });

  await t.test('getPoint writes latitude;longitude into output', async () => {
    assert.equal(calls.getPoint, 'getPoint(12, 34);');
    await runCall(calls.getPoint);
    const text = await outputValue();
    const expected = await page.evaluate(([x, y]) => {
      const ll = map.fromContainerPixelToLatLng(new GPoint(x, y));
      return [ll.lat(), ll.lng()];
    }, [CLICK.x, CLICK.y]);
    assert.equal(text, `${expected[0]};${expected[1]}`);
    const parsed = JSON.parse(runTool('parse', 'point', text));
    assert.deepEqual(parsed, { stored: true, lat: expected[0], lon: expected[1] });
  });

  await t.test('moveTo centres the map', async () => {
    assert.equal(calls.moveTo, 'moveTo(48.856600, 2.352200);');
    await runCall(calls.moveTo);
    assert.deepEqual((await mapState()).center, [P1.lat, P1.lng]);
  });

  await t.test('clearMarkers removes every overlay', async () => {
    await runCall(calls.clearMarkers);
    const s = await mapState();
    assert.deepEqual(s.overlays, []);
    assert.equal(s.markerImages, 0);
  });

  assertNoErrors();
});

test('getLocation without a request object writes an empty text', async () => {
  await page.evaluate(() => { output.value = 'earlier'; });
  const text = await page.evaluate(() => {
    const saved = window.XMLHttpRequest;
    window.XMLHttpRequest = undefined;
    try {
      getLocation('http://127.0.0.1:1/findNearbyPlaceName?lat=0.000000&lng=0.000000');
    } finally {
      window.XMLHttpRequest = saved;
    }
    return output.value;
  });
  assert.equal(text, '');
  assertNoErrors();
});

test('window_onunload releases the map script', async () => {
  await runCall('window_onunload();');
  assert.equal(await page.evaluate(() => standin.unloads), 1);
  assertNoErrors();
});

test('a browser the map script does not support gets no map and no error', async () => {
  incompatible = true;
  try {
    await loadPage();
    const state = await page.evaluate(() => ({
      asked: standin.compatibleAsked, maps: standin.maps.length, map: typeof map,
    }));
    assert.deepEqual(state, { asked: 1, maps: 0, map: 'undefined' });
    assertNoErrors();
  } finally {
    incompatible = false;
  }
});
