// The RCL extension's client: starts rcl-language-server (the installed one,
// or the rcl.server.path setting) over standard input and output for RCL
// files, starts it again on the command "RCL: Restart the Language Server"
// and when rcl.server.path changes, and stops it with the extension.
// build_vsix.sh bundles this file and the client library into one file.
'use strict';

const vscode = require('vscode');
// The client library, as one record that tests may look into.
const client_library = require('vscode-languageclient/node');

const RESTART_COMMAND = 'rcl.restartServer';

// The running client, if any.
const state = { client: undefined };

/// The server's command, from the rcl.server.path setting: a path, or a name
/// looked up on PATH (the default, rcl-language-server). In Restricted Mode
/// VS Code gives only the user's own value of this setting, never the
/// workspace's.
function serverOptions(configuration) {
  const command = configuration.get('server.path') || 'rcl-language-server';
  return { command, args: [], transport: client_library.TransportKind.stdio };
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

/// Starts a client with the settings as they are now. The client library
/// reads rcl.trace.server itself.
function startClient() {
  const client = new client_library.LanguageClient(
    'rcl',
    'RCL language server',
    serverOptions(vscode.workspace.getConfiguration('rcl')),
    clientOptions(vscode.workspace),
  );
  state.client = client;
  return client.start();
}

/// Stops the running client, if any; resolves when it has stopped.
function stopClient() {
  const client = state.client;
  state.client = undefined;
  return client ? client.stop() : Promise.resolve();
}

/// Stops the server and starts it again, reading the settings afresh. A
/// restart asked for while another runs waits for it, so that two never
/// start a server each and leave one running.
let restarting = Promise.resolve();
function restartServer() {
  restarting = restarting.catch(() => undefined).then(stopClient).then(startClient);
  return restarting;
}

/// Starts the client; VS Code calls it when the first RCL file opens.
function activate(context) {
  context.subscriptions.push(
    vscode.commands.registerCommand(RESTART_COMMAND, restartServer),
    vscode.workspace.onDidChangeConfiguration((event) => {
      if (event.affectsConfiguration('rcl.server.path')) return restartServer();
      return undefined;
    }),
    { dispose: () => stopClient() },
  );
  return startClient();
}

/// Stops the server, if it runs.
function deactivate() {
  return state.client ? stopClient() : undefined;
}

module.exports = { activate, deactivate, serverOptions, clientOptions, client_library, state };
