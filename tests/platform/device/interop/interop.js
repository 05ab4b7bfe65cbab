// Interop of the calendar store's iCalendar files (through icaltool) with
// ical.js, an iCalendar library no one here wrote.
//
//   node interop.js ICALTOOL
//
// For every row, in both directions:
//   write: icaltool writes the row's events; ical.js must read them back to the row.
//   read:  ical.js writes the row's events; icaltool must read them back to the row.
// Needs NODE_PATH to hold the installed package.
'use strict';
const { spawnSync } = require('child_process');
const ICAL = require('ical.js');

const icaltool = process.argv[2];
if (!icaltool) {
  console.error('usage: node interop.js ICALTOOL');
  process.exit(2);
}

const event = (over) => Object.assign({
  id: 'e1', title: 'Deposition', start: '2026-03-10T14:00:00Z', end: '2026-03-10T15:30:00Z',
  location: '', url: '', notes: '', alarms: [],
}, over);

const rows = [
  ['a plain event', [event({})]],
  ['all fields', [event({ location: 'Room 4', url: 'tellarion:acme/Join/k=123', notes: 'Bring exhibits', alarms: [-300] })]],
  ['text that needs escaping', [event({ title: 'Doe, J.; "North" \\ room', notes: 'Line one\nLine two, with; marks', location: 'A,B;C' })]],
  ['several alarms, before and after', [event({ alarms: [-3600, -300, 600] })]],
  ['long texts fold', [event({ notes: 'x'.repeat(300) + ' ünïcödé ' + 'y'.repeat(100) })]],
  ['two events', [event({}), event({ id: 'e2', title: 'Second', start: '2026-12-31T23:30:00Z', end: '2027-01-01T00:30:00Z' })]],
];

const utc = (t) => t.toJSDate().toISOString().replace('.000Z', 'Z');

function readWithIcal(text) {
  const cal = new ICAL.Component(ICAL.parse(text));
  return cal.getAllSubcomponents('vevent').map((c) => {
    const e = new ICAL.Event(c);
    return {
      id: e.uid, title: e.summary, start: utc(e.startDate), end: utc(e.endDate),
      location: e.location || '', url: c.getFirstPropertyValue('url') || '', notes: e.description || '',
      alarms: c.getAllSubcomponents('valarm').map((a) => a.getFirstPropertyValue('trigger').toSeconds()),
    };
  });
}

function writeWithIcal(events) {
  const cal = new ICAL.Component(['vcalendar', [], []]);
  cal.addPropertyWithValue('version', '2.0');
  cal.addPropertyWithValue('prodid', '-//interop//EN');
  for (const ev of events) {
    const c = new ICAL.Component('vevent');
    c.addPropertyWithValue('uid', ev.id);
    c.addPropertyWithValue('dtstamp', ICAL.Time.fromJSDate(new Date(), true));
    c.addPropertyWithValue('summary', ev.title);
    c.addPropertyWithValue('dtstart', ICAL.Time.fromJSDate(new Date(ev.start), true));
    c.addPropertyWithValue('dtend', ICAL.Time.fromJSDate(new Date(ev.end), true));
    if (ev.location) c.addPropertyWithValue('location', ev.location);
    if (ev.url) c.addPropertyWithValue('url', ev.url);
    if (ev.notes) c.addPropertyWithValue('description', ev.notes);
    for (const offset of ev.alarms) {
      const a = new ICAL.Component('valarm');
      a.addPropertyWithValue('action', 'DISPLAY');
      a.addPropertyWithValue('description', ev.title);
      a.addPropertyWithValue('trigger', ICAL.Duration.fromSeconds(offset));
      c.addSubcomponent(a);
    }
    cal.addSubcomponent(c);
  }
  return cal.toString();
}

function tool(mode, input) {
  const r = spawnSync(icaltool, [mode], { input, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`icaltool ${mode} failed (${r.status}): ${r.stderr}`);
  return r.stdout;
}

let passed = 0;
let failed = 0;
function check(name, f) {
  try {
    f();
    passed++;
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
// Key order does not matter: both sides are written with sorted keys.
const canonical = (v) => JSON.stringify(v, (k, x) => (x && typeof x === 'object' && !Array.isArray(x)
  ? Object.fromEntries(Object.keys(x).sort().map((key) => [key, x[key]])) : x));
const same = (got, want) => {
  const g = canonical(got);
  const w = canonical(want);
  if (g !== w) throw new Error(`\n  got  ${g}\n  want ${w}`);
};

for (const [name, events] of rows) {
  check(`write: ${name}`, () => same(readWithIcal(tool('write', JSON.stringify(events))), events));
  check(`read: ${name}`, () => same(JSON.parse(tool('read', writeWithIcal(events))), events));
}
check('read: a broken file is refused', () => {
  const r = spawnSync(icaltool, ['read'], { input: 'BEGIN:VCALENDAR\nnot a line\n', encoding: 'utf8' });
  if (r.status === 0) throw new Error('icaltool accepted a broken file');
});
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
