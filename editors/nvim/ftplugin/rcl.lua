-- RCL buffers get the language server (diagnostics as you type, quick fixes,
-- completion on <C-x><C-o>, hover on K, formatting). let
-- g:rcl_language_server_disable = 1 in your init file keeps it off.
if vim.g.rcl_language_server_disable == 1 or vim.b.did_rcl_lsp then
  return
end
vim.b.did_rcl_lsp = true
require('rcl.lsp').attach(0)
