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


// The batch rows: each operation over 1024 operand pairs, one result stored per pair,
// as the BM_Batch benchmarks of bench/amounts.cpp do; time per operation. The pairs
// come from the same generator, seeds and ranges as there.
const batchSize = 1024;

// mulberry32, as Draw in bench/amounts.cpp.
function draw(seed) {
  let state = seed | 0;
  return () => {
    state = (state + 0x6D2B79F5) | 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1);
    t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
    return (t ^ (t >>> 14)) >>> 0;
  };
}

// The first amount's unit in [unitLow, unitHigh), the second's `apart` above it, both
// values in [1000, 1000000); the checksum is the one the C++ side reports.
function drawPairs({ seed, unitLow, unitHigh, apart }) {
  const next = draw(seed);
  const value = (low, high) => low + next() / 4294967296 * (high - low);
  const first = []; const second = [];
  let checksum = 0;
  for (let i = 0; i < batchSize; ++i) {
    const unit = unitLow + next() % (unitHigh - unitLow);
    const a = value(1000, 1000000);
    const b = value(1000, 1000000);
    first.push(amount(a, unit));
    second.push(amount(b, unit + apart));
    checksum += a + b + unit;
  }
  return { first, second, checksum };
}

// Each loop is written out on its own, so each call site sees one operation, as in the
// single-pair rows (a shared loop would see all of them and slow node down unfairly).
const batchOperations = [
  {
    name: 'add, one unit apart', cpp: 'BM_BatchAddValueOneUnitApart',
    shape: { seed: 1, unitLow: 3, unitHigh: 30, apart: -1 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].add(b[i]);
    },
  },
  {
    name: 'add, same unit', cpp: 'BM_BatchAddValueSameUnit',
    shape: { seed: 2, unitLow: 3, unitHigh: 30, apart: 0 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].add(b[i]);
    },
  },
  {
    name: 'add, 20 units apart (larger balance)', cpp: 'BM_BatchAddValueFarApart',
    shape: { seed: 3, unitLow: 25, unitHigh: 60, apart: -20 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].add(b[i]);
    },
  },
  {
    name: 'add, 20 units apart (larger addend)', cpp: 'BM_BatchAddValueFarApartLargerAddend',
    shape: { seed: 4, unitLow: 5, unitHigh: 40, apart: 20 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].add(b[i]);
    },
  },
  {
    name: 'subtract', cpp: 'BM_BatchMinusValue',
    shape: { seed: 5, unitLow: 4, unitHigh: 30, apart: -1 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].sub(b[i]);
    },
  },
  {
    name: 'compare', cpp: 'BM_BatchIsSmaller',
    shape: { seed: 6, unitLow: 3, unitHigh: 30, apart: 0 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].lt(b[i]);
    },
  },
  {
    name: 'multiply', cpp: 'BM_BatchMultiply',
    shape: { seed: 7, unitLow: 0, unitHigh: 30, apart: 0 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = a[i].mul(b[i]);
    },
  },
  {
    name: 'format (the coin counter text)', cpp: 'BM_BatchAppendCashAmount',
    shape: { seed: 8, unitLow: 1, unitHigh: 30, apart: 0 },
    loop(n, a, b, out) {
      for (let r = 0; r < n; ++r) for (let i = 0; i < batchSize; ++i) out[i] = '$' + a[i].toString();
    },
  },
].map(({ name, cpp, shape, loop }) => {
  const { first, second, checksum } = drawPairs(shape);
  const results = new Array(batchSize).fill(null);
  return {
    name: name + `, ${batchSize} pairs`, cpp, checksum, perLoop: batchSize,
    loop(n) {
      loop(n, first, second, results);
      return results;
    },
  };
});
operations.push(...batchOperations);

// Nanoseconds per operation of one timed round of about a quarter second.
function timeJs(operation) {
  const perLoop = operation.perLoop || 1;
  let n = Math.max(1, Math.round(1000 / perLoop));
  for (;;) {
    const begin = process.hrtime.bigint();
    operation.loop(n);
    const elapsed = Number(process.hrtime.bigint() - begin);
    if (elapsed > 250e6) return elapsed / (n * perLoop);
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
    // A batch row reports the time of the whole batch, and the sum of its pairs.
    times[b.name] = b.cpu_time * scale / (b.batch || 1);
    const operation = operations.find((o) => o.cpp === b.name);
    if (operation && operation.checksum !== undefined &&
        Math.abs(b.checksum - operation.checksum) > 1e-9 * Math.abs(operation.checksum)) {
      throw new Error(`${b.name} drew other pairs than node: checksum ${b.checksum} vs ${operation.checksum}`);
    }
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
console.log('operation'.padEnd(52) + 'C++ ns'.padStart(10) + 'b_i.js ns'.padStart(12) +
            'ratio'.padStart(9) + `  >= ${goal}x`);
let allMet = true;
operations.forEach((operation, i) => {
  const cpp = median(samples[i].cpp);
  const js = median(samples[i].js);
  const ratio = js / cpp;
  allMet = allMet && ratio >= goal;
  console.log(operation.name.padEnd(52) + cpp.toFixed(2).padStart(10) + js.toFixed(2).padStart(12) +
              ratio.toFixed(1).padStart(9) + (ratio >= goal ? '  yes' : '  no'));
});
console.log(allMet ? `every operation is at least ${goal}x faster` : `some operation is under ${goal}x`);
