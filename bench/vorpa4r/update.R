# Partial updates: 1,000 rows into a double identifier holding 10^6 values, in milliseconds
# per call (best of 5 batches), with the engine calls of one call; and a write that adds
# labels to a large set.
# Usage: Rscript update.R WORK ROAD
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
args <- start_bench()
work <- args[1]
SetData(kind_frame(kinds[[1]], 1e6, "random"), "Flow", 0)
set.seed(2)
rows <- data.frame(Origins = sample(origin_labels(1000), 1000, TRUE),
                   Destinations = sample(destination_labels, 1000, TRUE), Flow = runif(1000))
calls <- 50
batch <- function() {
  start <- bench::hires_time()
  for (i in seq_len(calls)) UpdateData(rows, "Flow", 0)
  bench::hires_time() - start
}
invisible(batch())  # the first call builds what later calls find ready
ms <- min(vapply(1:5, function(i) batch(), numeric(1))) / calls * 1e3
stopifnot(nrow(GetData("Flow")) >= 1e6)
append_results(data.frame(road = args[2], case = "1,000 rows into 10^6 values", ms = ms,
                          `engine calls` = engine_calls(UpdateData(rows, "Flow", 0)),
                          check.names = FALSE),
               file.path(work, "update.tsv"))

# A write in mode 1 whose rows bring labels their set lacks adds each of them: its cost must
# follow the labels added, not the set's size. One call each: a second one would find them there.
adding <- function(case, frame, identifier) {
  start <- bench::hires_time()
  calls <- engine_calls(SetData(frame, identifier, 1))
  append_results(data.frame(road = args[2], case = paste("SetData, mode 1:", case),
                            ms = (bench::hires_time() - start) * 1e3,
                            `engine calls` = calls, check.names = FALSE),
                 file.path(work, "update.tsv"))
}
wide <- kinds[[which(vapply(kinds, `[[`, "", "identifier") == "Wide")]]
SetData(kind_frame(wide, 1e6, "sorted"), "Wide", 0)
adding("10^4 labels added to a set of 10^6",
       data.frame(Items = sprintf("added-%06d", seq_len(1e4)), Wide = runif(1e4)), "Wide")
# Integers a set lacks, in random order, as a model's new periods or ids come: an engine
# that keeps a set's members in order inserts each in its place unless they come ascending.
set.seed(3)
adding("10^5 integers added to a set of 10^3, random order",
       data.frame(Periods = sample(1001:101000), Steps = 1L, Load = 1L), "Load")
# Labels its root set holds, added to a subset in random order, as a model's chosen items
# come: an engine that keeps a subset's members in the root's order inserts each in its place.
set.seed(4)
adding("10^5 labels of a set of 10^6 added to its subset, random order",
       data.frame(Picked = sample(item_labels, 1e5), Worth = runif(1e5)), "Worth")
invisible(CloseProject())
