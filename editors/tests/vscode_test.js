// Tests of the packaged VS Code extension, run with node --test on the
// staged extension (VSCODE_STAGE) and a stub of the `vscode` module: the
// manifest activates on RCL files, contributes the restart command and the
// settings, limits itself in untrusted workspaces and points at files the
// package holds; the language configuration reads RCL's words and quotes;
// activation starts one client with the installed server over stdio, the
// restart command and a change of rcl.server.path start it again; and the
// client library bundled into extension.js starts the real server
// (RCL_LANGUAGE_SERVER) as the client would and gets its capabilities.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');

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

// The bundle, whose client library record is the one activation uses: its
// LanguageClient is replaced by a recorder for the activation tests.
const extension = require(path.join(stage, 'extension.js'));
const languageClient = extension.client_library;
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
const RealClient = languageClient.LanguageClient;

const manifest = JSON.parse(fs.readFileSync(path.join(stage, 'package.json'), 'utf8'));

test('the manifest activates on RCL files and names packaged files', () => {
  assert.deepStrictEqual(manifest.activationEvents, ['onLanguage:rcl', 'onCommand:rcl.restartServer']);
  assert.strictEqual(manifest.main, './extension.js');
  // One bundled file: no client library packages beside it.
  assert.ok(!fs.existsSync(path.join(stage, 'node_modules')));
  assert.strictEqual(manifest.dependencies, undefined);
  for (const file of manifest.files) assert.ok(fs.existsSync(path.join(stage, file)), file);
  assert.strictEqual(manifest.repository.type, 'git');
  assert.strictEqual(manifest.repository.directory, 'editors/vscode');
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

test('the manifest contributes the restart command and the settings', () => {
  assert.deepStrictEqual(manifest.contributes.commands, [
    { command: 'rcl.restartServer', title: 'Restart the Language Server', category: 'RCL' },
  ]);
  const settings = manifest.contributes.configuration.properties;
  assert.deepStrictEqual(Object.keys(settings).sort(), ['rcl.server.path', 'rcl.trace.server']);
  assert.strictEqual(settings['rcl.server.path'].default, 'rcl-language-server');
  // The client library reads <client id>.trace.server; the client id is rcl.
  assert.deepStrictEqual(settings['rcl.trace.server'].enum, ['off', 'messages', 'verbose']);
  assert.strictEqual(settings['rcl.trace.server'].default, 'off');
  // In Restricted Mode highlighting works and a workspace cannot choose the
  // program that runs.
  const untrusted = manifest.capabilities.untrustedWorkspaces;
  assert.strictEqual(untrusted.supported, 'limited');
  assert.deepStrictEqual(untrusted.restrictedConfigurations, ['rcl.server.path']);
  assert.ok(untrusted.description);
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
  languageClient.LanguageClient = RecordingClient;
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
    assert.ok(vscode.stub.commands.has('rcl.restartServer'));
    await extension.deactivate();
    assert.ok(!client.running);
    for (const subscription of context.subscriptions) subscription.dispose();
    context.subscriptions.length = 0;
  }
  assert.strictEqual(await extension.deactivate(), undefined);
  languageClient.LanguageClient = RealClient;
});

test('the restart command and a new server path start the server again', async () => {
  languageClient.LanguageClient = RecordingClient;
  const context = { subscriptions: [] };
  started.length = 0;
  vscode.stub.settings.set('rcl.server.path', undefined);
  await extension.activate(context);
  const [first] = started;

  // RCL: Restart the Language Server, as the command palette runs it.
  await vscode.stub.commands.get('rcl.restartServer')();
  assert.strictEqual(started.length, 2);
  assert.ok(!first.running && started[1].running);
  assert.strictEqual(started[1].serverOptions.command, 'rcl-language-server');

  // Another setting changes: the server runs on.
  await vscode.stub.changeSetting('rcl.trace.server', 'verbose');
  assert.strictEqual(started.length, 2);
  // The server path changes: the new program runs, the old one stopped.
  await vscode.stub.changeSetting('rcl.server.path', '/opt/velt/bin/rcl-language-server');
  assert.strictEqual(started.length, 3);
  assert.ok(!started[1].running && started[2].running);
  assert.strictEqual(started[2].serverOptions.command, '/opt/velt/bin/rcl-language-server');

  // Two restarts at once (the command while a path change restarts): one
  // server runs after both, none is left behind.
  const restart = vscode.stub.commands.get('rcl.restartServer');
  await Promise.all([restart(), restart()]);
  assert.strictEqual(started.length, 5);
  assert.strictEqual(started.filter((client) => client.running).length, 1);

  // Closing the extension's subscriptions stops the server and forgets the
  // command and the listener.
  for (const subscription of context.subscriptions) subscription.dispose();
  await new Promise((done) => setImmediate(done));
  assert.ok(started.every((client) => !client.running));
  assert.ok(!vscode.stub.commands.has('rcl.restartServer'));
  await vscode.stub.changeSetting('rcl.server.path', undefined);
  assert.strictEqual(started.length, 5);
  languageClient.LanguageClient = RealClient;
});

test('the bundle starts the real server on activation and again on restart', async () => {
  assert.strictEqual(languageClient.LanguageClient, RealClient);
  vscode.stub.settings.set('rcl.server.path', serverProgram);
  const context = { subscriptions: [] };
  // The server's process and how it ended, for the client running now.
  const watch = () => {
    const child = extension.state.client._serverProcess;
    const exited = new Promise((done) => child.on('exit', (code) => done(code)));
    return { child, exited };
  };
  await extension.activate(context);
  const first = extension.state.client;
  // The client library adds --stdio to the server's command.
  const server = watch();
  assert.deepStrictEqual(server.child.spawnargs, [serverProgram, '--stdio']);
  const caps = first.initializeResult.capabilities;
  assert.strictEqual(caps.positionEncoding, 'utf-16');
  assert.deepStrictEqual(caps.codeActionProvider, {
    codeActionKinds: ['quickfix', 'source.fixAll'],
  });
  assert.deepStrictEqual(caps.completionProvider, { triggerCharacters: [':'] });
  for (const provider of ['hoverProvider', 'documentFormattingProvider']) {
    assert.ok(caps[provider], provider);
  }

  // The restart command: the first server shuts down and exits 0, a second
  // one answers.
  await vscode.stub.commands.get('rcl.restartServer')();
  assert.strictEqual(await server.exited, 0);
  const second = extension.state.client;
  assert.notStrictEqual(second, first);
  assert.deepStrictEqual(second.initializeResult.capabilities, caps);
  const restarted = watch();
  assert.notStrictEqual(restarted.child.pid, server.child.pid);

  await extension.deactivate();
  assert.strictEqual(await restarted.exited, 0);
  for (const subscription of context.subscriptions) subscription.dispose();
});
