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
  append_results(data.frame(kind = "double values", order = "random", road = args[2], rows = rows,
                            SetData = best_time(SetData(df, "Flow", 0)),
                            fwrite = best_time(fwrite(df, csv)),
                            GetData = best_time(GetData("Flow")), fread = best_time(fread(csv))),
                 file.path(work, "scaling.tsv"))
  rm(df)
}
invisible(CloseProject())
