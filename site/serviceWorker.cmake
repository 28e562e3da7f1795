# Writes SITE/sw.js, the service worker, from TEMPLATE: the list of the
# site's files and the build's name, the hash of their contents, so that any
# change to any file makes a new worker, which the browser takes at the next
# visit. sw.js is written only when it changes.
#   cmake -DSITE=FOLDER -DTEMPLATE=serviceWorker.js.in -P serviceWorker.cmake
# The tests run it on a copy of the site to make "a new build" of it.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
set(names "")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND names "  '${file}',\n")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 VALE6_BUILD)
set(VALE6_FILES "${names}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
