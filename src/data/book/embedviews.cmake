# Writes the book's view definitions (20-views.sql) into a header, so that the
# migration that replaces the views of an older book runs the very SQL the model
# book is made from. Run as: cmake -DIN=views.sql -DOUT=bookviews.h -P embedviews.cmake
file(READ ${IN} sql)
string(REGEX MATCHALL "CREATE VIEW [A-Za-z]+" creates "${sql}")
set(drops "")
foreach(create IN LISTS creates)
  string(REPLACE "CREATE VIEW " "" view "${create}")
  string(APPEND drops "DROP VIEW IF EXISTS ${view};\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from src/data/sql/20-views.sql; do not edit.
#pragma once

// Drops every view of the book (their write triggers go with them) and creates
// them as the model book has them.
inline constexpr const char *ReplaceBookViewsSql = R\"zvrsql(${drops}${sql})zvrsql\";
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
