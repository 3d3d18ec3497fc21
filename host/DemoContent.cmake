# parvelle_content: what the demo shows (fonts, emoticons, styles, sample
# messages, the archive of older pages), for the demo and the benchmark.
# Included by host/CMakeLists.txt, and by bench/CMakeLists.txt when the demo
# is not built.
if(NOT TARGET parvelle_content)
  add_library(parvelle_content STATIC ${CMAKE_CURRENT_LIST_DIR}/DemoContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DemoArchive.cpp)
  target_include_directories(parvelle_content PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(parvelle_content PUBLIC listmsgs)
endif()
