# Double values in random order at 10^5, 10^6 and 10^7 rows, for the scaling figures and
# the plot.   Usage: Rscript scaling.R WORK ROAD
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
args <- start_bench(data_table = TRUE)
work <- args[1]
for (rows in c(1e5, 1e6, 1e7)) {
  df <- kind_frame(kinds[[1]], rows, "random")
  csv <- file.path(work, "scaling.csv")
  SetData(df, "Flow", 0)
  fwrite(df, csv)
  times <- list(SetData = best_times(SetData(df, "Flow", 0)), fwrite = best_times(fwrite(df, csv)),
                GetData = best_times(GetData("Flow")), fread = best_times(fread(csv)))
  figure <- function(measure) lapply(times, function(t) t[[measure]])
  append_results(data.frame(kind = "double values", order = "random", road = args[2], rows = rows,
                            figure("elapsed")),
                 file.path(work, "scaling.tsv"))
  # CPU and system time of the same runs, in a file of their own: the one above joins the
  # table of every kind.
  for (measure in c("cpu", "system"))
    append_results(data.frame(road = args[2], rows = rows, measure = measure, figure(measure)),
                   file.path(work, "scaling_cpu.tsv"))
  rm(df)
}
invisible(CloseProject())
