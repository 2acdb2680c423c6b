-- Checks Neovim with the language server, as installed: the ftdetect file
-- gives *.rcl files the file type rcl, its ftplugin starts
-- rcl-language-server (found on PATH), the diagnostic of the misspelt
-- keyword on line 2 arrives, the quick fix chosen through vim.lsp.buf's menu
-- corrects it and the diagnostic clears; a second file of the same root
-- shares the one server; a typo hides no lint below it; K shows the hover
-- and <C-x><C-o> completes.
--   nvim --headless -u NONE -i NONE --cmd 'set rtp^=SITE' -S nvim_lsp.lua
-- Run in a directory that holds a.rcl and b.rcl. Exits 0 when all is as
-- expected, else prints the faults and exits 1.
local here = debug.getinfo(1, 'S').source:sub(2):match('(.*/)')
local checks = dofile(here .. 'nvim_faults.lua')
local fault, finish, wait_for = checks.fault, checks.finish, checks.wait_for

vim.cmd('filetype plugin on')
vim.cmd('syntax on')
vim.cmd('edit a.rcl')
if vim.bo.filetype ~= 'rcl' then
  fault('file type ' .. vim.bo.filetype .. ', want rcl')
end

local function diagnostics()
  return vim.diagnostic.get(0)
end
if wait_for('the diagnostic of line 2', function()
  return #diagnostics() > 0
end) then
  local d = diagnostics()[1]
  -- Neovim counts lines and columns from 0.
  if d.lnum ~= 1 or d.col ~= 0 or d.severity ~= vim.diagnostic.severity.ERROR then
    fault('diagnostic at ' .. d.lnum .. ':' .. d.col .. ' severity ' .. d.severity)
  end
  if not d.message:find('postcondtion', 1, true) then
    fault('diagnostic message ' .. d.message)
  end

  -- The quick fix through the client's own menu, choosing its first entry
  -- as a user would.
  local offered = {}
  vim.ui.select = function(items, opts, on_choice)
    for _, item in ipairs(items) do
      table.insert(offered, (opts.format_item(item)))
    end
    on_choice(items[1], 1)
  end
  vim.api.nvim_win_set_cursor(0, { 2, 3 })
  vim.lsp.buf.code_action()
  wait_for('the quick fix', function()
    return vim.api.nvim_buf_get_lines(0, 1, 2, false)[1] ~= 'postcondtion : foo'
  end)
  local line = vim.api.nvim_buf_get_lines(0, 1, 2, false)[1]
  if line ~= 'postcondition : foo' then
    fault('line 2 after the quick fix: ' .. line .. ' (offered: ' .. table.concat(offered, ', ') .. ')')
  end
  wait_for('the diagnostic to clear', function()
    return #diagnostics() == 0
  end)
end

-- A second file of the same directory: the same server.
local first = vim.api.nvim_get_current_buf()
vim.cmd('edit b.rcl')
local second = vim.api.nvim_get_current_buf()
wait_for('b.rcl to be attached', function()
  return next(vim.lsp.buf_get_clients(second)) ~= nil
end)
local clients = vim.lsp.get_active_clients()
if #clients ~= 1 then
  fault(#clients .. ' servers running, want 1')
elseif not vim.lsp.buf_is_attached(first, clients[1].id) or not vim.lsp.buf_is_attached(second, clients[1].id) then
  fault('the two buffers are not on one server')
end

-- A typo on line 1 hides no lint below it: a new file, typed in, shows the
-- repeated name of line 2 as a warning beside the typo's error.
vim.cmd('edit c.rcl')
local third = vim.api.nvim_get_current_buf()
wait_for('c.rcl to be attached', function()
  return next(vim.lsp.buf_get_clients(third)) ~= nil
end)
vim.api.nvim_buf_set_lines(third, 0, -1, false, { 'postcondtion : a', 'trace : x y x' })
local function repeat_warning()
  for _, d in ipairs(vim.diagnostic.get(third)) do
    if d.lnum == 1 and d.col == 12 and d.severity == vim.diagnostic.severity.WARN then
      return d
    end
  end
  return nil
end
if wait_for('the duplicate-name warning below the typo', repeat_warning)
    and not repeat_warning().message:find('"x" is given to the trace list already', 1, true) then
  fault('warning on line 2: ' .. repeat_warning().message)
end
vim.cmd('buffer ' .. second)

-- Hover as a user asks for it, K on the keyword of line 1: a floating window
-- with the keyword's text.
local function floating_text()
  for _, win in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(win).relative ~= '' then
      return table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(win), 0, -1, false), '\n')
    end
  end
  return nil
end
vim.api.nvim_win_set_cursor(0, { 1, 2 })
vim.api.nvim_feedkeys('K', 'x', false)
if wait_for('the hover window', floating_text) and not floating_text():find('threshold', 1, true) then
  fault('hover on "threshold" shows: ' .. floating_text())
end
for _, win in ipairs(vim.api.nvim_list_wins()) do
  if vim.api.nvim_win_get_config(win).relative ~= '' then
    vim.api.nvim_win_close(win, true)
  end
end

-- Completion as a user asks for it: <C-x><C-o> typed after "precon" on a new
-- line. The items come back while Neovim waits in insert mode for keys, so
-- the rest of the test runs from a timer once this script has ended and the
-- typed keys are read.
vim.api.nvim_buf_set_lines(0, -1, -1, false, { 'precon' })
vim.api.nvim_win_set_cursor(0, { vim.api.nvim_buf_line_count(0), 0 })
vim.api.nvim_input('A<C-x><C-o>')
local waited = 0
local timer = vim.loop.new_timer()
timer:start(50, 50, vim.schedule_wrap(function()
  local items = vim.fn.complete_info({ 'items' }).items
  waited = waited + 50
  if #items == 0 and waited < 20000 then
    return
  end
  timer:stop()
  local words = {}
  for _, item in ipairs(items) do
    table.insert(words, item.word)
  end
  if not vim.tbl_contains(words, 'precondition') then
    fault('<C-x><C-o> after "precon" offered: ' .. table.concat(words, ', '))
  end
  finish()
end))
