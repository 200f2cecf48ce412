# Writes the benchmark project: two sets of 1,000 labels and an empty 2-dimensional
# double parameter over them; the benchmark fills it with SetData.
args <- commandArgs(trailingOnly = TRUE)
labels <- function(prefix) sprintf('"%s%04d"', prefix, seq_len(1000))
json <- c('{ "identifiers": [',
          sprintf('  { "name": "Origins", "kind": "set", "elements": [%s] },',
                  paste(labels("origin-"), collapse = ", ")),
          sprintf('  { "name": "Destinations", "kind": "set", "elements": [%s] },',
                  paste(labels("destination-"), collapse = ", ")),
          '  { "name": "Flow", "kind": "parameter", "index": ["Origins", "Destinations"] }',
          '] }')
writeLines(json, args[1])
