" kzui layout files.
autocmd BufRead,BufNewFile *.kzd setfiletype kzd
