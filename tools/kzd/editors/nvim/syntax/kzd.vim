" kzui layout files (.kzd): entries are "key { value }", blocks nest in braces, a backslash
" escapes the byte after it, quotes keep whitespace. This colours them without the language
" server; with it (kzd lsp), the server's semantic tokens also tell tags from keys by where
" they stand and dim the entries the loader skips.
if exists("b:current_syntax")
  finish
endif

syn match kzdEscape /\\./ contained
syn region kzdString start=/"/ skip=/\\./ end=/"/ contains=kzdEscape
syn region kzdString start=/'/ skip=/\\./ end=/'/ contains=kzdEscape
syn match kzdBrace /[{}]/
" A word before an opening brace is a key, or a tag when it names a class.
syn match kzdKey /[^ \t\r\n{}'"\\]\+\ze\_s*{/
syn match kzdTag /\<\(cata\|elem\|panl\|labl\|butn\|chkb\|list\)\ze\_s*{/
syn match kzdNumber /{\_s*\zs-\=\d\+\ze\_s*}/

hi def link kzdTag Type
hi def link kzdKey Identifier
hi def link kzdNumber Number
hi def link kzdString String
hi def link kzdBrace Delimiter
hi def link kzdEscape SpecialChar

let b:current_syntax = "kzd"
