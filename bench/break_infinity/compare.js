// The amount operations of bench_amounts, run through break_infinity.js, against the
// C++ figures of the same run. Rounds alternate between the two; medians are printed.
'use strict';
const { spawnSync } = require('child_process');

const [benchPath, libraryPath, roundsText] = process.argv.slice(2);
const Decimal = require(libraryPath);
const rounds = Math.max(1, Number(roundsText) || 5);

// An amount (value, unit) is value x 1000^unit.
const amount = (value, unit) => new Decimal(value).mul(Decimal.pow(1000, unit));

// Each operation: the C++ benchmark that does the same, and a loop of n of it in node.
const operations = [
  {
    name: 'add, one unit apart', cpp: 'BM_AddValueOneUnitApart',
    loop(n) {
      const a = amount(123456, 3); const b = amount(987.6, 2);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += a.add(b).mantissa;
      return sink;
    },
  },
  {
    name: 'add, same unit', cpp: 'BM_AddValueSameUnit',
    loop(n) {
      const a = amount(123456, 3); const b = amount(987.6, 3);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += a.add(b).mantissa;
      return sink;
    },
  },
  {
    name: 'add, 20 units apart (larger balance)', cpp: 'BM_AddValueFarApart',
    loop(n) {
      const a = amount(123456, 25); const b = amount(987.6, 5);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += a.add(b).mantissa;
      return sink;
    },
  },
  {
    name: 'add, 20 units apart (larger addend)', cpp: 'BM_AddValueFarApartLargerAddend',
    loop(n) {
      const a = amount(123456, 5); const b = amount(9876.5, 25);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += a.add(b).mantissa;
      return sink;
    },
  },
  {
    name: 'subtract', cpp: 'BM_MinusValueOneUnitApart',
    loop(n) {
      const a = amount(1500, 4); const b = amount(999, 3);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += a.sub(b).mantissa;
      return sink;
    },
  },
  {
    name: 'compare', cpp: 'BM_IsSmallerSameUnit',
    loop(n) {
      const a = amount(1234.5, 5); const b = amount(1234.6, 5);
      let sink = 0;
      for (let i = 0; i < n; ++i) if (a.lt(b)) ++sink;
      return sink;
    },
  },
  {
    name: 'multiply', cpp: 'BM_Multiply',
    loop(n) {
      const a = amount(1234.5, 4); const b = amount(987.6, 3);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += a.mul(b).mantissa;
      return sink;
    },
  },
  {
    name: 'format (the coin counter text)', cpp: 'BM_AppendCashAmount',
    loop(n) {
      const a = amount(123456.7, 7);
      let sink = 0;
      for (let i = 0; i < n; ++i) sink += ('$' + a.toString()).length;
      return sink;
    },
  },
];

// Nanoseconds per operation of one timed round of about a quarter second.
function timeJs(operation) {
  let n = 1000;
  for (;;) {
    const begin = process.hrtime.bigint();
    operation.loop(n);
    const elapsed = Number(process.hrtime.bigint() - begin);
    if (elapsed > 250e6) return elapsed / n;
    n *= elapsed < 25e6 ? 10 : 2;
  }
}

function timeCpp() {
  const filter = '^(' + operations.map((o) => o.cpp).join('|') + ')$';
  const run = spawnSync(benchPath, ['--benchmark_filter=' + filter, '--benchmark_format=json',
                                    '--benchmark_min_time=0.25'], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error('bench_amounts failed: ' + run.stderr);
  const times = {};
  for (const b of JSON.parse(run.stdout).benchmarks) {
    const scale = { ns: 1, us: 1e3, ms: 1e6 }[b.time_unit];
    times[b.name] = b.cpu_time * scale;
  }
  return times;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const samples = operations.map(() => ({ cpp: [], js: [] }));
for (let round = 0; round < rounds; ++round) {
  const cpp = timeCpp();
  operations.forEach((operation, i) => {
    samples[i].cpp.push(cpp[operation.cpp]);
    samples[i].js.push(timeJs(operation));
  });
}

const goal = 4;
console.log(`median of ${rounds} alternating rounds; ratio = break_infinity.js time / C++ time`);
console.log('operation'.padEnd(40) + 'C++ ns'.padStart(10) + 'b_i.js ns'.padStart(12) +
            'ratio'.padStart(9) + `  >= ${goal}x`);
let allMet = true;
operations.forEach((operation, i) => {
  const cpp = median(samples[i].cpp);
  const js = median(samples[i].js);
  const ratio = js / cpp;
  allMet = allMet && ratio >= goal;
  console.log(operation.name.padEnd(40) + cpp.toFixed(2).padStart(10) + js.toFixed(2).padStart(12) +
              ratio.toFixed(1).padStart(9) + (ratio >= goal ? '  yes' : '  no'));
});
console.log(allMet ? `every operation is at least ${goal}x faster` : `some operation is under ${goal}x`);
