// The RCL extension's client: starts rcl-language-server (the installed one,
// or the rcl.server.path setting) over standard input and output for RCL
// files, and stops it with the extension.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

/// The server's command, from the rcl.server.path setting: a path, or a name
/// looked up on PATH (the default, rcl-language-server).
function serverOptions(configuration) {
  const command = configuration.get('server.path') || 'rcl-language-server';
  return { command, args: [], transport: TransportKind.stdio };
}

/// The client's options: RCL files on disk and untitled ones; the server
/// hears of changes to the workspace's RCL files, whose names it completes.
function clientOptions(workspace) {
  return {
    documentSelector: [
      { scheme: 'file', language: 'rcl' },
      { scheme: 'untitled', language: 'rcl' },
    ],
    synchronize: { fileEvents: workspace.createFileSystemWatcher('**/*.rcl') },
  };
}

/// Starts the client; VS Code calls it when the first RCL file opens.
function activate(context) {
  const configuration = vscode.workspace.getConfiguration('rcl');
  client = new LanguageClient(
    'rcl',
    'RCL language server',
    serverOptions(configuration),
    clientOptions(vscode.workspace),
  );
  context.subscriptions.push(client);
  return client.start();
}

/// Stops the server, if it runs.
function deactivate() {
  const stopping = client ? client.stop() : undefined;
  client = undefined;
  return stopping;
}

module.exports = { activate, deactivate, serverOptions, clientOptions };
