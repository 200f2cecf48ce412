# Calls of 10^4 to 10^5 rows, between the small calls and the kinds' 10^6: reads and writes
# of a few rows over the set of 10^6 labels, and a write of rows in random order of the
# 4-dimensional identifier, against fwrite and fread of the same frame; milliseconds per
# call, best of 5 batches. Such calls once paid more per row than a write or read of 10^6.
# Usage: Rscript sizes.R WORK ROAD
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
args <- start_bench(data_table = TRUE)
work <- args[1]
csv <- file.path(work, "sizes.csv")
per_call <- function(expr, calls) {
  expr <- substitute(expr)
  env <- parent.frame()
  loop <- bquote(for (i in seq_len(.(calls))) .(expr))
  best_runs(loop, env, 5)[["elapsed"]] / calls * 1e3
}
results <- NULL
measure <- function(case, df, identifier, read = TRUE) {
  calls <- max(1, round(2e5 / nrow(df)))
  SetData(df, identifier, 0)
  set <- per_call(SetData(df, identifier, 0), calls)
  written <- per_call(fwrite(df, csv), calls)
  get <- if (read) per_call(GetData(identifier), calls) else NA
  got <- if (read) per_call(fread(csv), calls) else NA
  results <<- rbind(results, data.frame(
    road = args[2], case = case, rows = nrow(df), `SetData ms` = set, `fwrite ms` = written,
    `SetData/fwrite` = set / written, `GetData ms` = get, `fread ms` = got,
    `GetData/fread` = get / got, check.names = FALSE))
}
set.seed(5)
for (rows in c(1e4, 1e5))
  measure("doubles over a set of 10^6 labels, random order",
          data.frame(Items = sample(item_labels, rows), Sparse = runif(rows)), "Sparse")
cube <- kind_frame(kinds[[which(vapply(kinds, `[[`, "", "identifier") == "Cube")]], 1e6, "random")
measure("4-D double values, random order", cube[seq_len(2e4), ], "Cube", read = FALSE)
append_results(results, file.path(work, "sizes.tsv"))
invisible(CloseProject())
