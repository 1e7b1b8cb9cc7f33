# hm_embed_page(<target> <page> <symbol>): compiles the text of a page of the
# sources into the target as `const char* const <symbol>`, so that a test can
# hold what the page says against the code. A changed page configures the
# build again; a missing page gives the empty text, and its test fails
# instead of the build.
function(hm_embed_page target page symbol)
    # The glob notices when a missing page appears.
    file(GLOB page_present CONFIGURE_DEPENDS ${page})
    set(PAGE_TEXT "")
    if(page_present)
        file(READ ${page} PAGE_TEXT)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
    endif()
    file(RELATIVE_PATH PAGE_NAME ${PROJECT_SOURCE_DIR} ${page})
    set(PAGE_SYMBOL ${symbol})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/PageText.cpp.in ${output} @ONLY)
    target_sources(${target} PRIVATE ${output})
endfunction()
