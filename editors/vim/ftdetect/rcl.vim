" RCL control files: the input of veltc.
autocmd BufRead,BufNewFile *.rcl setfiletype rcl
