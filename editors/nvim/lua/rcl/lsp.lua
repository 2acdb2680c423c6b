-- Starts rcl-language-server for RCL buffers in Neovim 0.7 and later: one
-- server per root directory, so that two files of one project share the
-- server and its completion of the project's names. Neovim 0.7 has no
-- vim.lsp.start, so the client is started with vim.lsp.start_client and each
-- buffer attached with vim.lsp.buf_attach_client.
--   require('rcl.lsp').attach(bufnr)
-- As later Neovims do for every client, an attached buffer gets completion
-- on <C-x><C-o> ('omnifunc', when empty) and hover on K (when K is not mapped).
-- vim.g.rcl_language_server names the program (a string or a list: the
-- command and its arguments); the default is rcl-language-server on PATH.
local M = {}

-- Client id per root directory, for the servers this module started.
local clients = {}

-- The nearest directory above path that holds one of these, else path's own.
local root_markers = { '.git', '.hg', 'CMakeLists.txt', 'Makefile' }

local function root_of(path)
  local dir = vim.fn.fnamemodify(path, ':p:h')
  local probe = dir
  while true do
    for _, marker in ipairs(root_markers) do
      if vim.loop.fs_stat(probe .. '/' .. marker) then
        return probe
      end
    end
    local parent = vim.fn.fnamemodify(probe, ':h')
    if parent == probe then
      return dir
    end
    probe = parent
  end
end

-- Completion and hover on the keys users know, leaving their own settings be.
local function on_attach(_, bufnr)
  if vim.bo[bufnr].omnifunc == '' then
    vim.bo[bufnr].omnifunc = 'v:lua.vim.lsp.omnifunc'
  end
  if vim.fn.maparg('K', 'n') == '' then
    vim.keymap.set('n', 'K', vim.lsp.buf.hover, { buffer = bufnr, desc = 'rcl-language-server hover' })
  end
end

local function command()
  local cmd = vim.g.rcl_language_server or 'rcl-language-server'
  if type(cmd) == 'string' then
    cmd = { cmd }
  end
  return cmd
end

--- Attaches the buffer to the server of its root, starting that server first
--- when none runs. Returns the client id, or nil (with a message) when the
--- server cannot be started.
function M.attach(bufnr)
  bufnr = (bufnr == nil or bufnr == 0) and vim.api.nvim_get_current_buf() or bufnr
  local name = vim.api.nvim_buf_get_name(bufnr)
  if name == '' then
    return nil
  end
  local root = root_of(name)
  local id = clients[root]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    local cmd = command()
    if vim.fn.executable(cmd[1]) ~= 1 then
      vim.notify('rcl: ' .. cmd[1] .. ' is not installed', vim.log.levels.WARN)
      return nil
    end
    id = vim.lsp.start_client({
      name = 'rcl-language-server',
      cmd = cmd,
      root_dir = root,
      workspace_folders = { { uri = vim.uri_from_fname(root), name = root } },
      on_attach = on_attach,
      on_exit = function()
        clients[root] = nil
      end,
    })
    if id == nil then
      return nil
    end
    clients[root] = id
  end
  vim.lsp.buf_attach_client(bufnr, id)
  return id
end

return M
