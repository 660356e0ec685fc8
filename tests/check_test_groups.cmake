# How test files are grouped into compile units (cmake/TestGroups.cmake), on small files
# written here. A row is a few files of one folder and which of them must share a unit
# (a+b) or must not (a/b).
#   cmake -DROOT=<source dir> -DWORK=<scratch dir> -P check_test_groups.cmake
cmake_policy(VERSION 3.25)
set(SKYFORT_TEST_GROUP_SIZE 8)
include(${ROOT}/cmake/TestGroups.cmake)

set(failures "")

# row(<name> <expectations> [<file> <text>]...): the files go to tests/<name>/ of a
# tree of their own; a file named *.h is a test header there.
function(row name expectations)
  set(top ${WORK}/${name})
  file(REMOVE_RECURSE ${top})
  set(CMAKE_SOURCE_DIR ${top})
  set(CMAKE_CURRENT_BINARY_DIR ${top}/build)
  set(files "")
  # ARGV<n>, not ARGN: the texts hold semicolons.
  set(i 2)
  while(i LESS ARGC)
    math(EXPR j "${i} + 1")
    set(file ${ARGV${i}})
    file(WRITE ${top}/tests/${name}/${file} "${ARGV${j}}")
    if(NOT file MATCHES "[.]h$")
      list(APPEND files ${top}/tests/${name}/${file})
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
  skyfort_test_groups(units ${name} ${files})

  # The units, in order, hold the files in order: the tests run as they did file by file.
  set(errors "")
  set(inOrder "")
  foreach(unit IN LISTS units)
    file(STRINGS ${unit} included REGEX "/tests/${name}/[^/]+[.]cpp\"$")
    foreach(line IN LISTS included)
      string(REGEX MATCH "[^/]+[.]cpp" file "${line}")
      list(APPEND inOrder ${file})
    endforeach()
  endforeach()
  set(sorted ${files})
  list(SORT sorted)
  list(TRANSFORM sorted REPLACE ".*/" "")
  if(NOT inOrder STREQUAL sorted)
    string(JOIN " " inOrder ${inOrder})
    list(APPEND errors "the units hold the files in the order ${inOrder}")
  endif()

  foreach(expectation IN LISTS expectations)
    string(REGEX MATCH "^([^+/]+)([+/])([^+/]+)$" _ "${expectation}")
    set(a ${CMAKE_MATCH_1})
    set(sign ${CMAKE_MATCH_2})
    set(b ${CMAKE_MATCH_3})
    set(unitOf_a "")
    set(unitOf_b "")
    foreach(unit IN LISTS units)
      file(READ ${unit} content)
      if(content MATCHES "/${a}\"")
        set(unitOf_a ${unit})
      endif()
      if(content MATCHES "/${b}\"")
        set(unitOf_b ${unit})
      endif()
    endforeach()
    if(NOT unitOf_a OR NOT unitOf_b)
      list(APPEND errors "${expectation}: a file is in no unit")
    elseif(sign STREQUAL "+" AND NOT unitOf_a STREQUAL unitOf_b)
      list(APPEND errors "${expectation}: apart, should share a unit")
    elseif(sign STREQUAL "/" AND unitOf_a STREQUAL unitOf_b)
      list(APPEND errors "${expectation}: share a unit, should be apart")
    endif()
  endforeach()
  if(errors)
    set(failures ${failures} "${name}: ${errors}" PARENT_SCOPE)
  endif()
endfunction()

row(plain_files_share "a.cpp+b.cpp"
  a.cpp "namespace {\nint helperA() { return 1; }\n}\n"
  b.cpp "namespace {\nint helperB() { return 2; }\n}\n")

# b goes apart from a, and c joins b: the files keep their order.
row(clash_keeps_the_order "a.cpp/b.cpp;b.cpp+c.cpp;a.cpp/c.cpp"
  a.cpp "namespace {\nstruct Row {\n    int x;\n};\n}\n"
  b.cpp "namespace {\nstruct Row {\n    float y;\n};\n}\n"
  c.cpp "namespace {\nint helperC() { return 3; }\n}\n")

row(same_struct_name "a.cpp/b.cpp"
  a.cpp "namespace {\nstruct Row {\n    int x;\n};\n}\n"
  b.cpp "namespace {\nstruct Row {\n    float y;\n};\n}\n")

row(same_function_name "a.cpp/b.cpp"
  a.cpp "namespace {\nstd::vector<Node*> childrenOf(Node* n) { return {}; }\n}\n"
  b.cpp "namespace {\nstatic std::vector<Node*> childrenOf(Node* n, int depth) { return {}; }\n}\n")

row(same_table_name "a.cpp/b.cpp"
  a.cpp "const Case kCases[] = {\n    {1},\n};\n"
  b.cpp "constexpr int kCases = 3;\n")

row(signature_broken_after_its_type "a.cpp/b.cpp"
  a.cpp "namespace {\nstd::string\nlongHelperName(int x) {\n    return {};\n}\n}\n"
  b.cpp "namespace {\nint longHelperName() { return 0; }\n}\n")

row(plain_enum_values "a.cpp/b.cpp"
  a.cpp "enum Input { FocusLost, FocusGained };\n"
  b.cpp "const int FocusGained = 2;\n")

row(identical_aliases_share "a.cpp+b.cpp"
  a.cpp "namespace wren {\nnamespace {\nusing Phase = Widget::TouchEventType;\n}\n}\n"
  b.cpp "namespace wren {\nnamespace {\nusing Phase = Widget::TouchEventType;\n}\n}\n")

row(different_aliases "a.cpp/b.cpp"
  a.cpp "using Event = ListView::EventType;\n"
  b.cpp "using Event = TextField::EventType;\n")

# b means the engine's Event; a's alias would hide it.
row(alias_hides_a_name_the_other_uses "a.cpp/b.cpp"
  a.cpp "using Event = ListView::EventType;\n"
  b.cpp "TEST(B, Touch) {\n    listener->onTouchBegan = [](Touch*, Event*) { return true; };\n}\n")

# b's call would reach a's helper.
row(helper_called_by_the_other "a.cpp/b.cpp"
  a.cpp "namespace {\nint pixelAt(int x) { return x; }\n}\n"
  b.cpp "TEST(B, Pixels) {\n    EXPECT_EQ(pixelAt(3), 3);\n}\n")

row(member_of_the_same_name_shares "a.cpp+b.cpp"
  a.cpp "namespace {\nint pixelAt(int x) { return x; }\n}\n"
  b.cpp "TEST(B, Pixels) {\n    EXPECT_EQ(view.pixelAt(3), view->pixelAt(3) + ns::pixelAt(0));\n}\n")

row(names_in_comments_and_strings_share "a.cpp+b.cpp"
  a.cpp "namespace {\nint pixelAt(int x) { return x; }\n}\n"
  b.cpp "// pixelAt reads one pixel\nTEST(B, Text) {\n    EXPECT_EQ(f(\"pixelAt(\"), 'p');\n}\n")

row(script_in_a_raw_string_shares "a.cpp+b.cpp"
  a.cpp "const char* kScript = R\"(\nlocal function pixelAt(x)\nend\nfunction pixelAt(y)\nend\n)\";\n"
  b.cpp "namespace {\nint pixelAt(int x) { return x; }\n}\nconst char* kOther = R\"x(\n)\"\n)x\";\n")

row(different_directives "a.cpp/b.cpp;b.cpp+c.cpp"
  a.cpp "using namespace wren;\nint helperA() { return 1; }\n"
  b.cpp "int helperB() { return 2; }\n"
  c.cpp "int helperC() { return 3; }\n")

row(same_directives_share "a.cpp+b.cpp"
  a.cpp "using namespace wrenkit;\nint helperA() { return 1; }\n"
  b.cpp "using namespace wrenkit;\nint helperB() { return 2; }\n")

row(matchers "a.cpp/b.cpp"
  a.cpp "MATCHER(IsEven, \"\") { return arg % 2 == 0; }\n"
  b.cpp "MATCHER_P(IsEven, n, \"\") { return arg == n; }\n")

row(one_shared_test_header "a.cpp+b.cpp"
  Fixture.h "#pragma once\nnamespace test {\ninline int near(int a) { return a; }\n}\n"
  a.cpp "#include \"tests/one_shared_test_header/Fixture.h\"\nint helperA() { return near(1); }\n"
  b.cpp "#include \"tests/one_shared_test_header/Fixture.h\"\nint helperB() { return near(2); }\n")

row(own_name_against_a_test_header "a.cpp/b.cpp"
  Fixture.h "#pragma once\nnamespace test {\ninline bool near(int a, int b) { return a == b; }\n}\n"
  a.cpp "#include \"tests/own_name_against_a_test_header/Fixture.h\"\nint helperA() { return 1; }\n"
  b.cpp "namespace {\nbool near(float a, float b) { return a == b; }\n}\n")

row(includes_left_in_place "a.cpp+b.cpp;b.cpp+c.cpp"
  Probe.h "#pragma once\n"
  Knob.h "#pragma once\n"
  a.cpp "#if defined(__SANITIZE_ADDRESS__)\n#include \"tests/includes_left_in_place/Probe.h\"\n#endif\nint helperA() { return 1; }\n"
  b.cpp "// Reads vectors.\n#include <vector>\nint helperB() { return 2; }\n"
  c.cpp "#define KNOB 1\n#include \"tests/includes_left_in_place/Knob.h\"\nint helperC() { return 3; }\n")

row(at_most_a_group_size "a.cpp+b.cpp;a.cpp/i.cpp"
  a.cpp "int fa();\n" b.cpp "int fb();\n" c.cpp "int fc();\n" d.cpp "int fd();\n"
  e.cpp "int fe();\n" f.cpp "int ff();\n" g.cpp "int fg();\n" h.cpp "int fh();\n"
  i.cpp "int fi();\n")

if(failures)
  string(REPLACE ";" "\n  " failures "${failures}")
  message(FATAL_ERROR "test grouping:\n  ${failures}")
endif()

# The unit reads its files' headers before the files, but not one under #if or after a
# #define, which stays where its file has it.
file(GLOB unit ${WORK}/includes_left_in_place/build/includes_left_in_place_groups/*.cpp)
file(READ ${unit} unit)
string(FIND "${unit}" "#include <vector>" header)
string(FIND "${unit}" "a.cpp\"" first)
if(header EQUAL -1 OR NOT header LESS first OR unit MATCHES "(Probe|Knob)[.]h")
  message(FATAL_ERROR "test grouping: the unit should read <vector> first and leave Probe.h and Knob.h to their files:\n${unit}")
endif()
