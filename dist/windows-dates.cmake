# Run by CPack once the files are in its staging folder, before the zip is made: dates every file
# and folder SOURCE_DATE_EPOCH (the last commit's date, from scripts/package-windows). CPack
# dates the entries SOURCE_DATE_EPOCH itself, but the zip keeps each file's access time too.
if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be set to date the zip's entries (scripts/package-windows sets it)")
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(COMMAND touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} ${entries}
                COMMAND_ERROR_IS_FATAL ANY)
