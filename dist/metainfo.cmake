# Writes the AppStream metainfo from its template: the project's version and
# date, and what software centres show beside the description, each only
# when it is set, since an address nobody owns must never be shipped:
#
#   VALE6_HOMEPAGE_URL        the project's home page
#   VALE6_BUGTRACKER_URL      where players report problems
#   VALE6_SCREENSHOT_BASE_URL the folder, on the web, that holds the pictures
#                             of docs/ (game.png, town.png, web.png), which
#                             software centres fetch
#
# Included by dist/CMakeLists.txt, which takes the settings at configure
# time; also runs on its own, as the tests run it:
#   cmake -DIN=TEMPLATE -DOUT=FILE -DPROJECT_VERSION=V -DVALE6_RELEASE_DATE=D
#         [-DVALE6_HOMEPAGE_URL=URL ...] -P metainfo.cmake
function(vale6_write_metainfo in out)
  set(links "")
  if(VALE6_HOMEPAGE_URL)
    string(APPEND links "  <url type=\"homepage\">${VALE6_HOMEPAGE_URL}</url>\n")
  endif()
  if(VALE6_BUGTRACKER_URL)
    string(APPEND links "  <url type=\"bugtracker\">${VALE6_BUGTRACKER_URL}</url>\n")
  endif()
  set(VALE6_METAINFO_LINKS "${links}")

  set(shots "")
  if(VALE6_SCREENSHOT_BASE_URL)
    string(REGEX REPLACE "/+$" "" base "${VALE6_SCREENSHOT_BASE_URL}")
    # The pictures scripts/screenshots.sh and scripts/web-screenshot.sh make.
    set(pictures
      "game.png|At the start beside Brighton: the time, the hero's status and the messages"
      "town.png|In Brighton's town menu, one step later"
      "web.png|The same game in a web browser")
    string(APPEND shots "  <screenshots>\n")
    set(kind " type=\"default\"")
    foreach(picture ${pictures})
      string(REPLACE "|" ";" parts "${picture}")
      list(GET parts 0 file)
      list(GET parts 1 caption)
      string(APPEND shots "    <screenshot${kind}>\n"
                          "      <caption>${caption}</caption>\n"
                          "      <image type=\"source\" width=\"640\" height=\"480\">${base}/${file}</image>\n"
                          "    </screenshot>\n")
      set(kind "")
    endforeach()
    string(APPEND shots "  </screenshots>\n")
  endif()
  set(VALE6_METAINFO_SCREENSHOTS "${shots}")
  configure_file(${in} ${out} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  vale6_write_metainfo(${IN} ${OUT})
endif()
