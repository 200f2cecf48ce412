# Peak memory of one 1,000,000-row GetData in a fresh process: the rise of the peak
# resident set size (reset just before the call) against object.size of the result.
suppressPackageStartupMessages(library(vorpa4r))
work <- commandArgs(trailingOnly = TRUE)[1]
stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject(file.path(work, "bench.json")))
set.seed(1)
SetData(data.frame(Origins = rep(sprintf("origin-%04d", 1:1000), each = 1000),
                   Destinations = rep(sprintf("destination-%04d", 1:1000), 1000),
                   Flow = runif(1e6, 1, 1000)), "Flow", 0)
status <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line)) * 1024
}
invisible(gc(full = TRUE))
writeLines("5", "/proc/self/clear_refs")  # resets the peak resident set size
before <- status("VmRSS")
result <- GetData("Flow")
peak <- status("VmHWM") - before
size <- as.numeric(object.size(result))
cat(sprintf("GetData of %d rows: peak memory rise %.1f MB, object.size %.1f MB, ratio %.2f\n",
            nrow(result), peak / 2^20, size / 2^20, peak / size))
invisible(CloseProject())
