# GetData and SetData of 1,000,000 double values, run both inside vorpa-host (through the
# plug-in, on the host's engine and project) and in a plain R process.
# Environment: BENCH_DIR, BENCH_WORK, BENCH_PLACE ("host" or "plain R").
suppressPackageStartupMessages(library(vorpa4r))
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
work <- Sys.getenv("BENCH_WORK")
place <- Sys.getenv("BENCH_PLACE")
if (place != "host")
  stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject(file.path(work, "bench.json")))
df <- kind_frame(kinds[[1]], 1e6, "random")
SetData(df, "Flow", 0)
append_results(data.frame(place = place, SetData = best_time(SetData(df, "Flow", 0)),
                          GetData = best_time(GetData("Flow"))),
               file.path(work, "host.tsv"))
SetData(kind_frame(kinds[[1]], 1000, "sorted"), "Flow", 0)
