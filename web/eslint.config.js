// ESLint over the browser player's scripts and their tests. Run from the
// repository's root, as scripts/check does, since the tests (tests/web) lie
// outside web/:
//   web/node_modules/.bin/eslint --config web/eslint.config.js web/src tests/web ...
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['web/dist/', '**/node_modules/'] },
  js.configs.recommended,
  {
    files: ['web/src/**/*.js', 'web/site/**/*.js', 'web/test/**/*.js'],
    languageOptions: { globals: globals.browser },
  },
  { files: ['web/build.mjs', 'web/eslint.config.js'], languageOptions: { globals: globals.node } },
  // The tests run in Node and hand functions to the browser's pages.
  { files: ['tests/web/**/*.mjs'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
];
