# Writes the benchmark project: label sets for every shape, integer sets, one empty
# identifier per kind of value, and the small and large sets of the small-call cases.
# Usage: Rscript project.R FILE
args <- commandArgs(trailingOnly = TRUE)
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
integer_set <- function(name, elements)
  sprintf('{ "name": "%s", "kind": "set", "subsetOf": "Integers", "elements": [%s] }', name,
          paste(elements, collapse = ", "))
parameter <- function(name, index, extra = "")
  sprintf('{ "name": "%s", "kind": "parameter", "index": [%s]%s }', name, quoted(index), extra)

declarations <- c(
  set("Origins", origin_labels(max_origins)),
  set("Destinations", destination_labels),
  set("Items", item_labels),
  integer_set("Periods", seq_len(1000)),
  integer_set("Steps", seq_len(1000)),
  vapply(seq_along(cube_labels), function(i) set(names(cube_labels)[i], cube_labels[[i]]), ""),
  # Empty at first: a write in mode 1 adds labels of Items to it.
  '{ "name": "Picked", "kind": "set", "subsetOf": "Items", "elements": [] }',
  set("Small", sprintf("small-%02d", seq_len(10))),
  set("Big", sprintf("big-%06d", seq_len(1e5))),
  parameter("Flow", c("Origins", "Destinations")),
  parameter("Amount", c("Origins", "Destinations"), ', "storage": "int"'),
  parameter("Chosen", c("Origins", "Destinations"), ', "storage": "binary"'),
  parameter("Remark", c("Origins", "Destinations"), ', "values": "string"'),
  parameter("Link", c("Origins", "Destinations"), ', "values": "element", "range": "Destinations"'),
  parameter("Cube", names(cube_labels)),
  parameter("Load", c("Periods", "Steps"), ', "storage": "int"'),
  parameter("Wide", "Items"),
  parameter("Sparse", "Items"),
  parameter("Pick", "Items", ', "values": "element", "range": "Items"'),
  parameter("Worth", "Picked"),
  parameter("SmallFlow", "Small"),
  parameter("BigFlow", "Big"),
  '{ "name": "Level", "kind": "parameter", "data": 1.5 }')
writeLines(c('{ "identifiers": [', paste(declarations, collapse = ",\n"), '] }'), args[1])
