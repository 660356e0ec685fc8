# Test programs compile their test files in groups, as the layers do: a test file spends
# most of its compile time parsing the same GoogleTest and engine headers, and the
# sanitizer builds (CI's) were mostly that.
#
#   skyfort_test_groups(<sources var> <program> <files...>)
#
# sets <sources var> to what <program> compiles: one generated file per group of at most
# SKYFORT_TEST_GROUP_SIZE test files that follow each other in path order. A group file
# includes, first, every header its test files include at their top (outside #if), then
# the test files: those headers are read before any test file's own declarations, as
# when the file is compiled alone.
#
# Unlike a layer's files, test files are written independently, and each keeps its
# helpers at file scope (`namespace { struct Row ...; Pixel pixelAt(...) }`), often under
# the same names as another file's. Together they would clash, or one file's call would
# silently reach another file's helper. So two files share a group only if
#   - no name is declared by both (unless word for word the same alias or macro, or from
#     the same test header),
#   - neither uses, unqualified, a name that the other declares and it does not,
#   - their `using namespace` lines are the same (a directive reaches the files after it).
# Declarations are read from the text, in this project's layout: everything at namespace
# scope starts in column 0, one declaration a line. Counted, generously (a false match
# only splits a group): struct / class / union / enum names and the enumerators of plain
# enums; the name before `(`, `=`, `[`, `{`, `;` or `,` on a column-0 line of the shape
# `type name`; a column-0 line that starts `name(` (a signature broken after its return
# type, or a macro that declares); any `operator`; `using X = ...`, `typedef`, `#define`
# and gmock's MATCHER / ACTION names; and the same from the test headers (tests/**.h) a
# file includes. Raw string literals (documents and scripts the tests write) are not
# read. A declaration the scan cannot see (indented at namespace scope, a second
# declarator on one line) may still clash: the compiler then names both files, and
# `-DSKYFORT_TEST_GROUP_SIZE=1` compiles every test file on its own.
# `cmake --log-level=DEBUG` says why a file was kept out of a group.

set(SKYFORT_TEST_GROUP_SIZE 8 CACHE STRING "Most test files compiled together in one unit")

# Drops the contents of raw string literals: their lines are no declarations.
function(_skyfort_strip_raw_strings text out)
  set(rest "${text}")
  set(kept "")
  while(1)
    string(FIND "${rest}" "R\"" at)
    if(at EQUAL -1)
      break()
    endif()
    math(EXPR after "${at} + 2")
    string(SUBSTRING "${rest}" 0 ${at} head)
    string(SUBSTRING "${rest}" ${after} -1 tail)
    string(FIND "${tail}" "(" open)
    set(delim "")
    if(open GREATER -1 AND open LESS 17)
      string(SUBSTRING "${tail}" 0 ${open} delim)
    endif()
    # A raw literal's R follows no identifier character ("ABCR" ends a plain string)
    # and its delimiter is short and plain.
    if((head MATCHES "[A-Za-z0-9_]$" AND NOT head MATCHES "(^|[^A-Za-z0-9_])(u8|u|U|L)$")
       OR open EQUAL -1 OR open GREATER 16 OR NOT delim MATCHES "^[A-Za-z0-9_]*$")
      string(APPEND kept "${head}R\"")
      set(rest "${tail}")
      continue()
    endif()
    math(EXPR bodyAt "${open} + 1")
    string(SUBSTRING "${tail}" ${bodyAt} -1 body)
    string(FIND "${body}" ")${delim}\"" close)
    string(APPEND kept "${head}\"\"")
    if(close EQUAL -1)
      set(rest "")
      break()
    endif()
    string(LENGTH ")${delim}\"" closeLength)
    math(EXPR afterClose "${close} + ${closeLength}")
    string(SUBSTRING "${body}" ${afterClose} -1 rest)
  endwhile()
  set(${out} "${kept}${rest}" PARENT_SCOPE)
endfunction()

# Adds `name|source` to the caller's `names`.
function(_skyfort_declared name source)
  if(NOT name STREQUAL "")
    string(REPLACE "|" "/" source "${source}")
    set(names ${names} "${name}|${source}" PARENT_SCOPE)
  endif()
endfunction()

# Reads <file> once per configure into global properties:
#   _skyfort_decl_<file>: `name|source` per name declared at file scope, <source> saying
#     where it comes from (the file, a test header as `+header`, or `=text` for an alias
#     or macro), plus `__directives|<its using-directives>`;
#   _skyfort_uses_<file>: the identifiers it uses unqualified;
#   _skyfort_includes_<file>: the #include lines at its top, outside #if.
function(_skyfort_scan file)
  get_property(done GLOBAL PROPERTY _skyfort_decl_${file} SET)
  if(done)
    return()
  endif()
  # Set first: keeps the recursion finite if two test headers include each other.
  set_property(GLOBAL PROPERTY _skyfort_decl_${file} "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})

  # The includes at the top of the file, before its first line of code or #define
  # (which a header below it may read), and outside #if.
  file(STRINGS ${file} lines)
  set(depth 0)
  set(includes "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*if")
      math(EXPR depth "${depth} + 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*endif")
      math(EXPR depth "${depth} - 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*(<[^>]+>|\"([^\"]+)\")")
      # A name beside the file itself means nothing to the group's file.
      if(depth EQUAL 0 AND (NOT CMAKE_MATCH_2 OR EXISTS ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_2}))
        list(APPEND includes "${CMAKE_MATCH_1}")
      endif()
    elseif(NOT line MATCHES "^[ \t]*(#[ \t]*(pragma|else|elif)|//|/[*]|[*]|$)")
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _skyfort_includes_${file} "${includes}")

  file(READ ${file} text)
  _skyfort_strip_raw_strings("${text}" text)
  # List separators and brackets would split or glue the matches below.
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(PREPEND text "\n")

  set(id "[A-Za-z_][A-Za-z0-9_]*")
  set(names "")

  # Types, gmock's matchers and actions, and the enumerators of plain enums.
  string(REGEX MATCHALL "\n((template[ \t]*<[^>\n]*>[ \t]*)?(struct|class|union|enum)[ \t]+((class|struct)[ \t]+)?|(MATCHER|MATCHER_P[0-9]*|ACTION|ACTION_P[0-9]*|ACTION_TEMPLATE)[ \t]*\\([ \t]*)${id}" found "${text}")
  foreach(m IN LISTS found)
    string(REGEX MATCH "${id}$" name "${m}")
    _skyfort_declared("${name}" "${file}")
  endforeach()
  string(REGEX MATCHALL "\nenum[ \t]*(${id}[ \t]*)?(:[^{\n]*)?{[^}]*}" found "${text}")
  foreach(m IN LISTS found)
    string(REGEX REPLACE "^[^{]*{" "" body "${m}")
    string(REGEX REPLACE "//[^\n]*" "" body "${body}")
    string(REGEX MATCHALL "${id}" enumerators "${body}")
    foreach(name IN LISTS enumerators)
      _skyfort_declared("${name}" "${file}")
    endforeach()
  endforeach()

  # Functions and variables: `type name` and then what follows a declared name.
  string(REGEX MATCHALL "\n${id}[A-Za-z0-9_:<>,*& \t]*[ \t*&]${id}[ \t]*[(={,]" found "${text}")
  foreach(m IN LISTS found)
    if(NOT m MATCHES "^\n(namespace|using|typedef|return|else|delete|goto|case|struct|class|union|enum|template)[^A-Za-z0-9_]")
      string(REGEX MATCH "(${id})[ \t]*[(={,]$" _ "${m}")
      _skyfort_declared("${CMAKE_MATCH_1}" "${file}")
    endif()
  endforeach()
  if(text MATCHES "\n[A-Za-z_][^\n(]*[ \t*&:]operator[^A-Za-z0-9_\n][^(\n]*\\(")
    _skyfort_declared("operator" "${file}")
  endif()
  # A line that starts with a call: a signature broken after its return type, or a
  # macro at file scope. GoogleTest's own macros declare names that are unique within
  # a test program anyway.
  string(REGEX MATCHALL "\n${id}[ \t]*\\(" found "${text}")
  foreach(m IN LISTS found)
    string(REGEX MATCH "${id}" name "${m}")
    if(NOT name MATCHES "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|TYPED_TEST_SUITE|TYPED_TEST_SUITE_P|REGISTER_TYPED_TEST_SUITE_P|INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P|GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST|static_assert|MATCHER|MATCHER_P[0-9]*|ACTION|ACTION_P[0-9]*|ACTION_TEMPLATE)$")
      _skyfort_declared("${name}" "${file}")
    endif()
  endforeach()
  # Aliases and macros may be repeated word for word.
  string(REGEX MATCHALL "\n(using[ \t]+${id}[ \t]*=|typedef[ \t]|#[ \t]*define[ \t])[^\n]*" found "${text}")
  foreach(m IN LISTS found)
    string(STRIP "${m}" line)
    if(line MATCHES "^using[ \t]+(${id})")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#[ \t]*define[ \t]+(${id})")
      set(name ${CMAKE_MATCH_1})
    else()
      string(REGEX MATCH "(${id})[ \t]*(,[ \t]*)?(//.*)?$" _ "${line}")
      set(name ${CMAKE_MATCH_1})
    endif()
    _skyfort_declared("${name}" "=${line}")
  endforeach()

  string(REGEX MATCHALL "\nusing[ \t]+namespace[ \t]+[A-Za-z0-9_:]+" directives "${text}")
  list(TRANSFORM directives STRIP)

  # What its test headers declare, and their directives.
  foreach(inc IN LISTS includes)
    if(NOT inc MATCHES "^\"(tests/.+[.]h)\"$")
      continue()
    endif()
    set(header ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
    if(EXISTS ${header})
      _skyfort_scan(${header})
      get_property(fromHeader GLOBAL PROPERTY _skyfort_decl_${header})
      foreach(entry IN LISTS fromHeader)
        if(entry MATCHES "^__directives[|](.*)$")
          string(REPLACE " & " ";" more "${CMAKE_MATCH_1}")
          list(APPEND directives ${more})
        elseif(entry MATCHES "^([^|]*)[|][+]?(.*)$")
          list(APPEND names "${CMAKE_MATCH_1}|+${CMAKE_MATCH_2}")
        endif()
      endforeach()
    endif()
  endforeach()
  list(SORT directives)
  list(REMOVE_DUPLICATES directives)
  string(JOIN " & " directives ${directives})
  list(REMOVE_DUPLICATES names)
  list(APPEND names "__directives|${directives}")
  set_property(GLOBAL PROPERTY _skyfort_decl_${file} "${names}")

  # Unqualified uses: identifiers not after `::`, `.` or `->`, outside comments and
  # literals.
  string(REGEX REPLACE "'([^'\\\n]|\\\\.)'" "''" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "/[*]([^*]|[*]+[^*/])*[*]+/" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "\n#[ \t]*include[^\n]*" "" text "${text}")
  string(REGEX REPLACE "(::|[.]|->)[ \t\n]*${id}" "" text "${text}")
  string(REGEX MATCHALL "${id}" uses "${text}")
  list(REMOVE_DUPLICATES uses)
  set_property(GLOBAL PROPERTY _skyfort_uses_${file} "${uses}")
endfunction()

function(skyfort_test_groups out program)
  set(files ${ARGN})
  list(SORT files)  # the order they link in alone; neighbours share most headers
  set(groups 0)
  foreach(f IN LISTS files)
    _skyfort_scan(${f})
    get_property(entries GLOBAL PROPERTY _skyfort_decl_${f})
    get_property(uses GLOBAL PROPERTY _skyfort_uses_${f})
    # What this file declares, by name (_decl_) and its own (not a header's) names.
    unset(own)
    foreach(entry IN LISTS entries)
      string(REGEX MATCH "^([^|]*)[|]([+]?)" _ "${entry}")
      set(name ${CMAKE_MATCH_1})
      set(_decl_${name} 1)
      if(NOT CMAKE_MATCH_2)
        list(APPEND own ${name})
      endif()
    endforeach()
    foreach(name IN LISTS uses)
      set(_uses_${name} 1)
    endforeach()

    # The file joins the group before it if that has room and takes it; otherwise it
    # starts a group. So the files keep their order, and the tests register and run in
    # the order they did with each file on its own (some tests depend on what ran before
    # them).
    # A group keeps, for each name, the sources its files declare it from (_own_: their
    # own, _hdr_: their test headers'), the names its files declare themselves (_owned_)
    # and what they use (_used_). Two test headers may both declare a name: they are
    # shared code that compiles together wherever a test includes both.
    set(chosen "")
    math(EXPR g "${groups} - 1")
    set(fits FALSE)
    if(g GREATER -1 AND _count_${g} LESS SKYFORT_TEST_GROUP_SIZE)
      set(fits TRUE)
      foreach(entry IN LISTS entries)
        string(REGEX MATCH "^([^|]*)[|]([+]?)(.*)$" _ "${entry}")
        set(others ${_own_${g}_${CMAKE_MATCH_1}})
        if(NOT CMAKE_MATCH_2)
          list(APPEND others ${_hdr_${g}_${CMAKE_MATCH_1}})
        endif()
        list(REMOVE_ITEM others "${CMAKE_MATCH_3}")
        if(others)
          set(fits FALSE)
          set(why "both declare ${CMAKE_MATCH_1}")
          break()
        endif()
      endforeach()
      if(fits)
        foreach(name IN LISTS own)
          if(_used_${g}_${name} AND NOT DEFINED _own_${g}_${name} AND NOT DEFINED _hdr_${g}_${name})
            set(fits FALSE)
            set(why "it declares ${name}, used there")
            break()
          endif()
        endforeach()
      endif()
      if(fits)
        foreach(name IN LISTS _owned_${g})
          if(_uses_${name} AND NOT _decl_${name})
            set(fits FALSE)
            set(why "it uses ${name}, declared there")
            break()
          endif()
        endforeach()
      endif()
      if(fits)
        set(chosen ${g})
      else()
        message(DEBUG "${f}: not with the files before it: ${why}")
      endif()
    endif()
    if(chosen STREQUAL "")
      set(chosen ${groups})
      set(_count_${chosen} 0)
      set(_files_${chosen} "")
      set(_includes_${chosen} "")
      math(EXPR groups "${groups} + 1")
    endif()

    foreach(entry IN LISTS entries)
      string(REGEX MATCH "^([^|]*)[|]([+]?)(.*)$" _ "${entry}")
      if(CMAKE_MATCH_2)
        list(APPEND _hdr_${chosen}_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
      else()
        list(APPEND _own_${chosen}_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
      endif()
    endforeach()
    list(APPEND _owned_${chosen} ${own})
    foreach(name IN LISTS uses)
      set(_used_${chosen}_${name} 1)
      unset(_uses_${name})
    endforeach()
    foreach(entry IN LISTS entries)
      string(REGEX MATCH "^([^|]*)[|]" _ "${entry}")
      unset(_decl_${CMAKE_MATCH_1})
    endforeach()
    math(EXPR _count_${chosen} "${_count_${chosen}} + 1")
    list(APPEND _files_${chosen} ${f})
    get_property(includes GLOBAL PROPERTY _skyfort_includes_${f})
    list(APPEND _includes_${chosen} ${includes})
  endforeach()

  # A group is named after its first file: one whose files stay the same keeps its
  # name, and its object stays built, whatever changes elsewhere in the program.
  set(sources "")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${program}_groups)
  set(g 0)
  while(g LESS groups)
    list(GET _files_${g} 0 first)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${first})
    string(REGEX REPLACE "[.]cpp$" "" name "${name}")
    string(MAKE_C_IDENTIFIER "${name}" name)
    set(path ${dir}/${name}.cpp)
    list(REMOVE_DUPLICATES _includes_${g})
    set(content "// Generated by cmake/TestGroups.cmake: test files compiled together.\n")
    foreach(inc IN LISTS _includes_${g})
      string(APPEND content "#include ${inc}\n")
    endforeach()
    foreach(f IN LISTS _files_${g})
      string(APPEND content "#include \"${f}\"\n")
    endforeach()
    # Rewritten only when it changes, so a configure recompiles only changed groups.
    set(old "")
    if(EXISTS ${path})
      file(READ ${path} old)
    endif()
    if(NOT old STREQUAL content)
      file(WRITE ${path} "${content}")
    endif()
    list(APPEND sources ${path})
    math(EXPR g "${g} + 1")
  endwhile()
  file(GLOB stale ${dir}/*.cpp)
  list(REMOVE_ITEM stale ${sources})
  if(stale)
    file(REMOVE ${stale})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
