// Compares two velorin-render --dump files of the same case, grid point by
// grid point: the colours (red, green, blue) in levels of 255.
//   node compare_dumps.mjs WEB.csv NATIVE.csv
// Prints one line "values N over K share S max M" (K: channel values that
// differ by more than one level, |a - b| * 255 > 1; M: the largest
// difference in levels), then for each of the worst points (at most 5)
// "cell ROW,COL CHANNEL web A native B pattern PA,PB,PC z Z". Exits 1 when
// the two do not hold the same grid.
import fs from 'node:fs';

const [webPath, nativePath] = process.argv.slice(2);
const read = (p) => fs.readFileSync(p, 'utf8').trimEnd().split('\n');
const web = read(webPath);
const native = read(nativePath);
if (web[0] !== native[0] || web.length !== native.length) {
  console.error(`the dumps differ in shape: ${web.length} and ${native.length} lines, headers '${web[0]}' and '${native[0]}'`);
  process.exit(1);
}
const header = web[0].split(',');
const col = (name) => header.indexOf(name);
const channels = ['red', 'green', 'blue'].map((n) => [n, col(n)]);
let values = 0;
let over = 0;
let max = 0;
const worst = [];
for (let i = 1; i < web.length; i++) {
  const a = web[i].split(',');
  const b = native[i].split(',');
  if (a[0] !== b[0] || a[1] !== b[1]) {
    console.error(`line ${i + 1}: grid point ${a[0]},${a[1]} against ${b[0]},${b[1]}`);
    process.exit(1);
  }
  for (const [name, k] of channels) {
    const levels = Math.abs(Number(a[k]) - Number(b[k])) * 255;
    if (!Number.isFinite(levels)) {
      console.error(`line ${i + 1}: ${name} is ${a[k]} against ${b[k]}`);
      process.exit(1);
    }
    values++;
    if (levels > 1) {
      over++;
      worst.push({ levels, text: `cell ${a[0]},${a[1]} ${name} web ${a[k]} native ${b[k]} pattern ${b[col('pattern_a')]},${b[col('pattern_b')]},${b[col('pattern_c')]} z ${b[col('z')]} web-z ${a[col('z')]}` });
    }
    if (levels > max) max = levels;
  }
}
console.log(`values ${values} over ${over} share ${over / values} max ${max.toPrecision(3)}`);
worst.sort((p, q) => q.levels - p.levels);
for (const w of worst.slice(0, 5)) console.log(`${w.text} (${w.levels.toFixed(2)} levels)`);
