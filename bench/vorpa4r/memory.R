# Peak memory of one 1,000,000-row GetData or SetData in a fresh process: the rise of the
# peak resident set size (reset just before the call) against object.size of the frame.
# Usage: Rscript memory.R WORK ROAD KIND-NUMBER GetData|SetData
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
args <- start_bench()
work <- args[1]
kind <- kinds[[as.integer(args[3])]]
operation <- args[4]
df <- kind_frame(kind, 1e6, "random")
SetData(df, kind$identifier, 0)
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
