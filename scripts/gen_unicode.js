#!/usr/bin/env node
// gen_unicode.js - writes the Unicode 3.1 block and general-category tables
// of the pattern engine (rtxsrc/rtxUnicodeNames.h, rtxsrc/rtxUnicodeData.inc).
//
// The data come from the npm package @unicode/unicode-3.1.0, which carries
// the Unicode 3.1.0 character database (UnicodeData.txt, Blocks.txt) as
// arrays of code points. Ranges are kept whole: a block listed more than
// once (Private Use, Specials) keeps all of its ranges, and the First/Last
// ranges of UnicodeData.txt (CJK, Hangul, surrogates, private use) keep
// every code point between their two ends.
//
// Usage (needs the package only when the tables are regenerated):
//   mkdir -p /tmp/uni && cd /tmp/uni && npm install @unicode/unicode-3.1.0
//   NODE_PATH=/tmp/uni/node_modules node scripts/gen_unicode.js rtxsrc
'use strict';
const fs = require('fs');
const path = require('path');

const PKG = '@unicode/unicode-3.1.0';
const pkgJson = require(`${PKG}/package.json`);
const index = require(PKG);

// The block names as the pattern syntax writes them (\p{IsName}): the
// Blocks.txt 3.1 names without their spaces, in byte order.
const BLOCKS = [
  'AlphabeticPresentationForms', 'Arabic', 'ArabicPresentationForms-A',
  'ArabicPresentationForms-B', 'Armenian', 'Arrows', 'BasicLatin', 'Bengali',
  'BlockElements', 'Bopomofo', 'BopomofoExtended', 'BoxDrawing',
  'BraillePatterns', 'ByzantineMusicalSymbols', 'CJKCompatibility',
  'CJKCompatibilityForms', 'CJKCompatibilityIdeographs',
  'CJKCompatibilityIdeographsSupplement', 'CJKRadicalsSupplement',
  'CJKSymbolsandPunctuation', 'CJKUnifiedIdeographs',
  'CJKUnifiedIdeographsExtensionA', 'CJKUnifiedIdeographsExtensionB',
  'Cherokee', 'CombiningDiacriticalMarks', 'CombiningHalfMarks',
  'CombiningMarksforSymbols', 'ControlPictures', 'CurrencySymbols',
  'Cyrillic', 'Deseret', 'Devanagari', 'Dingbats', 'EnclosedAlphanumerics',
  'EnclosedCJKLettersandMonths', 'Ethiopic', 'GeneralPunctuation',
  'GeometricShapes', 'Georgian', 'Gothic', 'Greek', 'GreekExtended',
  'Gujarati', 'Gurmukhi', 'HalfwidthandFullwidthForms',
  'HangulCompatibilityJamo', 'HangulJamo', 'HangulSyllables', 'Hebrew',
  'HighPrivateUseSurrogates', 'HighSurrogates', 'Hiragana', 'IPAExtensions',
  'IdeographicDescriptionCharacters', 'Kanbun', 'KangxiRadicals', 'Kannada',
  'Katakana', 'Khmer', 'Lao', 'Latin-1Supplement', 'LatinExtended-A',
  'LatinExtended-B', 'LatinExtendedAdditional', 'LetterlikeSymbols',
  'LowSurrogates', 'Malayalam', 'MathematicalAlphanumericSymbols',
  'MathematicalOperators', 'MiscellaneousSymbols', 'MiscellaneousTechnical',
  'Mongolian', 'MusicalSymbols', 'Myanmar', 'NumberForms', 'Ogham',
  'OldItalic', 'OpticalCharacterRecognition', 'Oriya', 'PrivateUse', 'Runic',
  'Sinhala', 'SmallFormVariants', 'SpacingModifierLetters', 'Specials',
  'SuperscriptsandSubscripts', 'Syriac', 'Tags', 'Tamil', 'Telugu', 'Thaana',
  'Thai', 'Tibetan', 'UnifiedCanadianAboriginalSyllabics', 'YiRadicals',
  'YiSyllables',
];
// Blocks that the package files under their later names.
const BLOCK_ALIASES = {
  greek: 'Greek_And_Coptic',
  combiningmarksforsymbols: 'Combining_Diacritical_Marks_For_Symbols',
  privateuse: 'Private_Use_Area',
};

// Two-letter general categories and the package's names for them. Cn has
// no table: nothing is unassigned for the pattern escapes.
const CATEGORIES = {
  Cc: 'Control', Cf: 'Format', Co: 'Private_Use', Cs: 'Surrogate',
  Ll: 'Lowercase_Letter', Lm: 'Modifier_Letter', Lo: 'Other_Letter',
  Lt: 'Titlecase_Letter', Lu: 'Uppercase_Letter',
  Mc: 'Spacing_Mark', Me: 'Enclosing_Mark', Mn: 'Nonspacing_Mark',
  Nd: 'Decimal_Number', Nl: 'Letter_Number', No: 'Other_Number',
  Pc: 'Connector_Punctuation', Pd: 'Dash_Punctuation',
  Pe: 'Close_Punctuation', Pf: 'Final_Punctuation',
  Pi: 'Initial_Punctuation', Po: 'Other_Punctuation', Ps: 'Open_Punctuation',
  Sc: 'Currency_Symbol', Sk: 'Modifier_Symbol', Sm: 'Math_Symbol',
  So: 'Other_Symbol',
  Zl: 'Line_Separator', Zp: 'Paragraph_Separator', Zs: 'Space_Separator',
};

function load(kind, name) {
  return require(`${PKG}/${kind}/${name}/code-points.js`);
}

function toRanges(points) {
  const sorted = Array.from(new Set(points)).sort((a, b) => a - b);
  const out = [];
  for (const c of sorted) {
    const last = out[out.length - 1];
    if (last && c === last[1] + 1) last[1] = c;
    else out.push([c, c]);
  }
  return out;
}

const hex = (c) => '0x' + c.toString(16).toUpperCase().padStart(4, '0');
const cIdent = (name) => name.replace(/-/g, '');
const key = (name) => name.replace(/[^A-Za-z0-9]/g, '').toLowerCase();

function rangeArray(varName, ranges) {
  const cells = ranges.map(([a, b]) => `{${hex(a)}, ${hex(b)}}`);
  const lines = [];
  for (let i = 0; i < cells.length; i += 6) lines.push('    ' + cells.slice(i, i + 6).join(', ') + ',');
  return `static const RtxUcsRange ${varName}[] = {\n${lines.join('\n')}\n};\n`;
}

function main() {
  const outDir = process.argv[2] || 'rtxsrc';
  const version = `${PKG} ${pkgJson.version} (Unicode 3.1.0)`;
  const banner = (file) =>
    `/* ${file} - generated by scripts/gen_unicode.js from\n` +
    ` * ${version}.\n` +
    ` * DO NOT EDIT; run the script again instead. */\n` +
    `/* clang-format off */\n`;

  // Blocks
  const pkgBlocks = new Map(index.Block.map((b) => [key(b), b]));
  const blockRanges = BLOCKS.map((name) => {
    const pkgName = BLOCK_ALIASES[key(name)] || pkgBlocks.get(key(name));
    if (!pkgName) throw new Error(`block ${name} not in ${PKG}`);
    return [name, toRanges(load('Block', pkgName))];
  });
  if (BLOCKS.join('\0') !== [...BLOCKS].sort().join('\0')) throw new Error('block names out of byte order');

  // Categories: the two-letter ones from the package, each one-letter one
  // as the union of its two-letter ones.
  const cats = new Map();
  for (const [code, pkgName] of Object.entries(CATEGORIES)) cats.set(code, load('General_Category', pkgName));
  for (const major of 'CLMNPSZ') {
    const pts = [];
    for (const [code, p] of cats) if (code.length === 2 && code[0] === major) for (const c of p) pts.push(c);
    cats.set(major, pts);
  }
  const catNames = [...cats.keys()].sort();

  let data = banner('rtxUnicodeData.inc');
  data += `\n/* General categories: inclusive code-point ranges in ascending order. */\n`;
  for (const name of catNames) {
    const r = toRanges(cats.get(name));
    const n = r.reduce((s, [a, b]) => s + b - a + 1, 0);
    data += `\n/* ${name}: ${r.length} ranges, ${n} code points */\n` + rangeArray(`rtxUcsCat${name}`, r);
  }
  data += `\n/* Blocks: inclusive code-point ranges in ascending order. */\n`;
  for (const [name, r] of blockRanges) data += `\n/* ${name} */\n` + rangeArray(`rtxUcsBlk${cIdent(name)}`, r);

  let names = banner('rtxUnicodeNames.h');
  names += `#ifndef RTXUNICODENAMES_H\n#define RTXUNICODENAMES_H\n\n`;
  names += `#define RTX_UNICODE_DATA_VERSION "${version}"\n\n`;
  names += `/* X(identifier, name): the general categories, in byte order of name. */\n`;
  names += `#define RTX_UCS_CATEGORIES(X) \\\n` + catNames.map((c) => `    X(${c}, "${c}")`).join(' \\\n') + '\n\n';
  names += `/* X(identifier, name): the blocks, in byte order of name. */\n`;
  names += `#define RTX_UCS_BLOCKS(X) \\\n` + BLOCKS.map((b) => `    X(${cIdent(b)}, "${b}")`).join(' \\\n') + '\n\n';
  names += `/* clang-format on */\n#endif\n`;

  data += `/* clang-format on */\n`;
  fs.writeFileSync(path.join(outDir, 'rtxUnicodeData.inc'), data);
  fs.writeFileSync(path.join(outDir, 'rtxUnicodeNames.h'), names);
}

main();
