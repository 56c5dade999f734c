# The independent programs the tests compare our files with. A missing one is
# named here, with its Debian package, instead of failing deep inside a test.
set(orx_missing_peers "")
foreach(peer IN ITEMS "exiftool:libimage-exiftool-perl" "exiv2:exiv2" "convert:imagemagick"
                      "python3:python3" "soffice:libreoffice-writer-nogui"
                      "pdftotext:poppler-utils")
    string(REPLACE ":" ";" peer "${peer}")
    list(GET peer 0 program)
    list(GET peer 1 package)
    # The system's own python3 and ImageMagick: their modules and delegates
    # come from Debian packages.
    find_program(ORX_PEER_${program} ${program} PATHS /usr/bin NO_DEFAULT_PATH NO_CACHE)
    if(NOT ORX_PEER_${program})
        list(APPEND orx_missing_peers "${program} (package ${package})")
    endif()
endforeach()
if(ORX_PEER_python3)
    foreach(module IN ITEMS "numpy:python3-numpy" "docx:python3-docx" "openpyxl:python3-openpyxl"
                            "ezdxf:python3-ezdxf" "PIL:python3-pil")
        string(REPLACE ":" ";" module "${module}")
        list(GET module 0 name)
        list(GET module 1 package)
        execute_process(COMMAND ${ORX_PEER_python3} -c "import ${name}"
                        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
        if(failed)
            list(APPEND orx_missing_peers "python3 module ${name} (package ${package})")
        endif()
    endforeach()
endif()
if(orx_missing_peers)
    list(JOIN orx_missing_peers "\n  " listed)
    message(FATAL_ERROR "The tests need these programs, missing here:\n  ${listed}\n"
                        "Install them (scripts/install-deps.sh --tests) or configure with "
                        "-DORX_BUILD_TESTS=OFF to build the programs alone.")
endif()
