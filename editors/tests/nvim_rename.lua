-- Checks a rename in Neovim with the language server, as installed: café.rcl
-- (whose URI Neovim writes with lower-case hex digits, the server with
-- upper-case ones) is open, other.rcl is not; renaming ab to abcdef through
-- vim.lsp.buf.rename changes each file once, in its buffer and, after
-- :wall, on disk.
--   nvim --headless -u NONE -i NONE --cmd 'set rtp^=SITE' -S nvim_rename.lua
-- Run in a directory that holds café.rcl and other.rcl, each "debug : ab".
-- Exits 0 when all is as expected, else prints the faults and exits 1.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*/)')
local checks = dofile(here .. 'nvim_faults.lua')
local fault, finish, wait_for = checks.fault, checks.finish, checks.wait_for

local function read_file(path)
  local f = io.open(path, 'rb')
  if not f then
    return nil
  end
  local text = f:read('*a')
  f:close()
  return text
end

vim.cmd('filetype plugin on')
vim.cmd('edit café.rcl')
local buf = vim.api.nvim_get_current_buf()
if vim.uri_from_bufnr(buf):find('caf%c3%a9', 1, true) == nil then
  fault('Neovim names the buffer ' .. vim.uri_from_bufnr(buf) .. ', not with lower-case hex')
end
wait_for('the server to be initialized', function()
  for _, client in pairs(vim.lsp.buf_get_clients(buf)) do
    if client.initialized then
      return true
    end
  end
  return false
end)

vim.api.nvim_win_set_cursor(0, { 1, 8 })
vim.lsp.buf.rename('abcdef')
wait_for('the rename', function()
  return vim.api.nvim_buf_get_lines(buf, 0, 1, false)[1] ~= 'debug : ab'
end)
local line = vim.api.nvim_buf_get_lines(buf, 0, 1, false)[1]
if line ~= 'debug : abcdef' then
  fault('café.rcl after the rename: ' .. line)
end
vim.cmd('silent wall')
for _, name in ipairs({ 'café.rcl', 'other.rcl' }) do
  local text = read_file(name)
  if text ~= 'debug : abcdef\n' then
    fault(name .. ' on disk: ' .. vim.inspect(text))
  end
end
finish()
