-- Neovim's part of bench/editor_bench.sh: opens $BENCH_FILE with the
-- README's set-up (the runtimepath given on the command line, filetype
-- plugins on: the ftplugin starts rcl-language-server from PATH), then types
-- $BENCH_KEYS keys, and appends to $BENCH_OUT one line per figure:
--   open MS COUNT | key MS COUNT | timeout WHAT | fault WHAT
-- COUNT is the diagnostics vim.diagnostic.get holds for the buffer then.
-- A key is shown once the answer to a request sent after it is handled: the
-- server answers in order, after whatever the change published, and Neovim
-- handles the two in the order they came.
local out = assert(io.open(os.getenv('BENCH_OUT'), 'a'))
local timeout_ms = tonumber(os.getenv('BENCH_WAIT')) * 1000
local keys = tonumber(os.getenv('BENCH_KEYS'))

local function now_ms()
  return vim.loop.hrtime() / 1e6
end

local function report(line)
  out:write(line .. '\n')
  out:flush()
end

vim.cmd('filetype plugin on')

local function run()
  local start = now_ms()
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('BENCH_FILE')))
  local buf = vim.api.nvim_get_current_buf()
  local function held()
    return #vim.diagnostic.get(buf)
  end
  if not vim.wait(timeout_ms, function()
    return held() > 0
  end, 1) then
    report('timeout the first diagnostics')
    return
  end
  report(string.format('open %.2f %d', now_ms() - start, held()))

  local client = vim.lsp.get_active_clients()[1]
  for i = 1, keys do
    -- A blank typed at the start of line 1, then taken back.
    local typed = (i % 2 == 1) and 'gg0i \27' or 'gg0x'
    local answered = false
    start = now_ms()
    vim.api.nvim_feedkeys(typed, 'nx', false)
    -- The request sends the pending change first (Neovim holds a change
    -- back up to 150 ms after the last one it sent).
    client.request('rcl/benchPing', {}, function()
      answered = true
    end, buf)
    if not vim.wait(timeout_ms, function()
      return answered
    end, 1) then
      report('timeout key ' .. i)
      return
    end
    local took = now_ms() - start
    local blank = vim.api.nvim_buf_get_lines(buf, 0, 1, false)[1]:sub(1, 1) == ' '
    if blank ~= (i % 2 == 1) then
      report('fault key ' .. i .. ' left line 1 as ' .. vim.api.nvim_buf_get_lines(buf, 0, 1, false)[1])
      return
    end
    report(string.format('key %.2f %d', took, held()))
  end
end

run()
out:close()
vim.cmd('qall!')
