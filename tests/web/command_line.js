// The options of the browser scripts: `--name value` pairs over the defaults, `--verbose` alone, and the
// ones a script cannot do without. A missing one ends the script with a line saying which.
'use strict';

function commandLine(script, defaults, required) {
  const args = { ...defaults };
  for (let i = 2; i < process.argv.length; ++i) {
    const a = process.argv[i];
    if (a === '--verbose') args.verbose = true;
    else args[a.replace(/^--/, '')] = process.argv[++i];
  }
  for (const need of required) {
    if (!args[need]) {
      console.error(`${script}: --${need} is required`);
      process.exit(2);
    }
  }
  // Progress lines, only with --verbose.
  args.log = args.verbose ? (s) => console.log(s) : () => {};
  return args;
}

module.exports = { commandLine };
