# Peak memory of one 1,000,000-row GetData or SetData in a fresh process: the rise of the
# peak resident set size (reset just before the call) against object.size of the frame.
# The identifier's values come from the project file, not from a write in this process: a
# write keeps its large buffers for the next call, which would then take its memory from
# them unseen, and the rise would count nothing of what the call needs.
# Usage: Rscript memory.R WORK ROAD KIND-NUMBER GetData|SetData
# (a kind over Origins x Destinations)
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
suppressPackageStartupMessages(library(vorpa4r))
args <- commandArgs(trailingOnly = TRUE)
work <- args[1]
kind <- kinds[[as.integer(args[3])]]
operation <- args[4]
df <- kind_frame(kind, 1e6, "random")

values <- df[[kind$identifier]]
texts <- is.character(values)
cells <- if (texts) sprintf('"%s"', values) else sprintf("%.17g", values)
rows <- sprintf('["%s", "%s", %s]', df$Origins, df$Destinations, cells)
project <- file.path(work, "memory.json")
writeLines(c('{ "identifiers": [',
             paste0(set("Origins", origin_labels(nrow(df) / 1000)), ","),
             paste0(set("Destinations", destination_labels), ","),
             sprintf('{ "name": "%s", "kind": "parameter", "index": %s%s, "data": [',
                     kind$identifier, '["Origins", "Destinations"]',
                     if (texts) ', "values": "string"' else ""),
             paste0(rows, c(rep(",", length(rows) - 1), "")),
             '] } ] }'), project)
rm(values, cells, rows)
stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject(project))

status <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line)) * 1024
}
if (operation == "GetData") rm(df)
invisible(gc(full = TRUE))
writeLines("5", "/proc/self/clear_refs")  # resets the peak resident set size
before <- status("VmRSS")
if (operation == "GetData") df <- GetData(kind$identifier) else SetData(df, kind$identifier, 0)
peak <- status("VmHWM") - before
append_results(data.frame(road = args[2], kind = kind$kind, operation = operation,
                          peak_MB = peak / 2^20, frame_MB = as.numeric(object.size(df)) / 2^20),
               file.path(work, "memory.tsv"))
invisible(CloseProject())
