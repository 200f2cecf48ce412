suppressPackageStartupMessages({
  library(vorpa4r)
  library(data.table)
})
work <- commandArgs(trailingOnly = TRUE)[1]
stopifnot(LoadVorpa(Sys.getenv("VORPA4R_ENGINE")), OpenProject(file.path(work, "bench.json")))

frame <- function(rows) {
  origins <- sprintf("origin-%04d", seq_len(rows / 1000))
  destinations <- sprintf("destination-%04d", seq_len(1000))
  set.seed(1)
  data.frame(Origins = rep(origins, each = 1000), Destinations = rep(destinations, length(origins)),
             Flow = runif(rows, 1, 1000))
}

# Best of seven elapsed times: the least disturbed by other work on the machine.
time <- function(expr, times = 7) {
  expr <- substitute(expr)
  env <- parent.frame()
  min(vapply(seq_len(times), function(i) {
    gc(FALSE)
    system.time(eval(expr, env))[["elapsed"]]
  }, numeric(1)))
}

results <- NULL
for (rows in c(1e5, 1e6)) {
  df <- frame(rows)
  csv <- file.path(work, sprintf("flow-%d.csv", rows))
  SetData(df, "Flow", 0)
  stopifnot(nrow(GetData("Flow")) == rows)
  fwrite(df, csv)
  results <- rbind(results, data.frame(
    rows = rows,
    GetData = time(GetData("Flow")),
    fread = time(fread(csv)),
    SetData = time(SetData(df, "Flow", 0)),
    fwrite = time(fwrite(df, csv))))
}
results$`GetData/fread` <- results$GetData / results$fread
results$`SetData/fwrite` <- results$SetData / results$fwrite
cat(sprintf("data.table threads: %d\n", getDTthreads()))
cat("Seconds (best of 7 runs):\n")
print(format(results, digits = 3), row.names = FALSE)
cat(sprintf("Scaling 1e6/1e5: GetData %.1fx, SetData %.1fx, fread %.1fx, fwrite %.1fx\n",
            results$GetData[2] / results$GetData[1], results$SetData[2] / results$SetData[1],
            results$fread[2] / results$fread[1], results$fwrite[2] / results$fwrite[1]))
invisible(CloseProject())
