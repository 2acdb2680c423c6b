-- What the Neovim tests share: faults gathered as they are found, printed at
-- the end with the exit status (0: none), and bounded waits.
local M = { faults = {} }

function M.fault(text)
  table.insert(M.faults, text)
end

function M.finish()
  for _, text in ipairs(M.faults) do
    io.stdout:write(text .. '\n')
  end
  vim.cmd((#M.faults == 0 and 'qall!' or 'cquit!'))
end

-- Every wait is a bounded poll: a server that never answers fails the test.
function M.wait_for(what, condition)
  if not vim.wait(20000, condition, 50) then
    M.fault('timed out waiting for ' .. what)
    return false
  end
  return true
end

return M
