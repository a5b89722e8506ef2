# Run by CPack after it made the zip: keeps the zip's folder as build/windows/zip/noughts-VERSION
# (the installer test installs it and compares) and builds noughts-VERSION.msi of the same files
# with wixl (scripts/lib/msi.sh, which writes the installer's file table from the folder).
file(REMOVE_RECURSE "${CPACK_NOUGHTS_FOLDER}")
get_filename_component(parent "${CPACK_NOUGHTS_FOLDER}" DIRECTORY)
file(MAKE_DIRECTORY "${parent}")
file(COPY "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/" DESTINATION "${CPACK_NOUGHTS_FOLDER}")
execute_process(COMMAND bash -c [[ROOT=$1 && . "$ROOT/scripts/lib/msi.sh" && build_msi "$2" "$3" "$4"]] build_msi
                        "${CPACK_NOUGHTS_ROOT}" "${CPACK_NOUGHTS_FOLDER}" "${CPACK_PACKAGE_VERSION}" "${CPACK_NOUGHTS_MSI}"
                COMMAND_ERROR_IS_FATAL ANY)
