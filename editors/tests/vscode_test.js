// Tests of the packaged VS Code extension, run with node --test on the
// staged extension (VSCODE_STAGE) and a stub of the `vscode` module: the
// manifest activates on RCL files and points at files the package holds, the
// language configuration reads RCL's words and quotes, activation starts one
// client with the installed server over stdio, and the packaged client
// library, speaking to the real server (RCL_LANGUAGE_SERVER), gets its
// capabilities.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');
const { spawn } = require('node:child_process');

const stage = process.env.VSCODE_STAGE;
const serverProgram = process.env.RCL_LANGUAGE_SERVER;
assert.ok(stage && serverProgram, 'VSCODE_STAGE and RCL_LANGUAGE_SERVER must be set');

// `require('vscode')` anywhere gives the stub, as VS Code gives its API.
const stubPath = path.join(__dirname, 'vscode_stub.js');
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return request === 'vscode' ? stubPath : resolve.call(this, request, ...rest);
};
const vscode = require('vscode');

// The client library as packaged, with LanguageClient replaced by a recorder.
const packaged = (name) => require.resolve(name, { paths: [stage] });
const languageClient = require(packaged('vscode-languageclient/node'));
const started = [];
class RecordingClient {
  constructor(id, name, serverOptions, clientOptions) {
    Object.assign(this, { id, name, serverOptions, clientOptions, running: false });
    started.push(this);
  }
  start() {
    this.running = true;
    return Promise.resolve();
  }
  stop() {
    this.running = false;
    return Promise.resolve();
  }
  dispose() {}
}
const realClient = languageClient.LanguageClient;
languageClient.LanguageClient = RecordingClient;
const extension = require(path.join(stage, 'extension.js'));
languageClient.LanguageClient = realClient;

const manifest = JSON.parse(fs.readFileSync(path.join(stage, 'package.json'), 'utf8'));

test('the manifest activates on RCL files and names packaged files', () => {
  assert.deepStrictEqual(manifest.activationEvents, ['onLanguage:rcl']);
  assert.ok(fs.existsSync(path.join(stage, manifest.main)));
  const [language] = manifest.contributes.languages;
  assert.strictEqual(language.id, 'rcl');
  assert.deepStrictEqual(language.extensions, ['.rcl']);
  assert.ok(fs.existsSync(path.join(stage, language.configuration)));
  const [grammar] = manifest.contributes.grammars;
  const rules = JSON.parse(fs.readFileSync(path.join(stage, grammar.path), 'utf8'));
  assert.strictEqual(grammar.language, 'rcl');
  assert.strictEqual(rules.scopeName, grammar.scopeName);
  // Debian 12's Node 18 runs what this package needs.
  assert.match(manifest.engines.vscode, /^\^1\.\d+\.\d+$/);
});

test('the language configuration reads RCL words and quotes', () => {
  const [language] = manifest.contributes.languages;
  const config = JSON.parse(fs.readFileSync(path.join(stage, language.configuration), 'utf8'));
  // RCL has no brackets: a bracket is an error, never a pair.
  assert.deepStrictEqual(config.brackets, []);
  assert.deepStrictEqual(config.surroundingPairs, [['"', '"']]);
  assert.ok(config.autoClosingPairs.some((p) => p.open === '"' && p.close === '"'));
  const word = new RegExp(config.wordPattern, 'g');
  for (const [text, words] of [
    ['loop_invariant : a_b c9', ['loop_invariant', 'a_b', 'c9']],
    ['threshold : 12abc', ['threshold', '12', 'abc']],
    ['trace : "x y" z', ['trace', 'x', 'y', 'z']],
    ['check:on', ['check', 'on']],
  ]) {
    assert.deepStrictEqual(text.match(word), words, text);
  }
});

test('activation starts one client with the server over stdio', async () => {
  const context = { subscriptions: [] };
  for (const [setting, command] of [
    [undefined, 'rcl-language-server'],
    ['/opt/velt/bin/rcl-language-server', '/opt/velt/bin/rcl-language-server'],
  ]) {
    started.length = 0;
    vscode.stub.settings.set('rcl.server.path', setting);
    await extension.activate(context);
    assert.strictEqual(started.length, 1);
    const [client] = started;
    assert.ok(client.running);
    assert.deepStrictEqual(client.serverOptions, {
      command,
      args: [],
      transport: languageClient.TransportKind.stdio,
    });
    assert.deepStrictEqual(client.clientOptions.documentSelector, [
      { scheme: 'file', language: 'rcl' },
      { scheme: 'untitled', language: 'rcl' },
    ]);
    assert.strictEqual(client.clientOptions.synchronize.fileEvents.glob, '**/*.rcl');
    assert.ok(context.subscriptions.includes(client));
    await extension.deactivate();
    assert.ok(!client.running);
  }
  assert.strictEqual(await extension.deactivate(), undefined);
});

test('the packaged protocol library gets the server started as the client would', async () => {
  const rpc = require(packaged('vscode-jsonrpc/node'));
  const options = extension.serverOptions({ get: () => serverProgram });
  const child = spawn(options.command, options.args, { stdio: ['pipe', 'pipe', 'inherit'] });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin),
  );
  connection.listen();
  try {
    const result = await connection.sendRequest('initialize', {
      processId: process.pid,
      rootUri: null,
      capabilities: {},
    });
    const caps = result.capabilities;
    assert.strictEqual(caps.positionEncoding, 'utf-16');
    assert.deepStrictEqual(caps.codeActionProvider, { codeActionKinds: ['quickfix'] });
    for (const provider of ['hoverProvider', 'completionProvider', 'documentFormattingProvider']) {
      assert.ok(caps[provider], provider);
    }
    await connection.sendRequest('shutdown');
    const exited = new Promise((done) => child.on('exit', (code) => done(code)));
    connection.sendNotification('exit');
    assert.strictEqual(await exited, 0);
  } finally {
    connection.dispose();
    child.kill();
  }
});
