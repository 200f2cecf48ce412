# Every kind and shape of identifier at 1,000,000 rows: SetData against fwrite and GetData
# against fread of the same frame, with the engine calls each transfer makes.
# Usage: Rscript kinds.R WORK ROAD   (the engine is $VORPA4R_ENGINE)
source(file.path(Sys.getenv("BENCH_DIR"), "common.R"))
args <- start_bench(data_table = TRUE)
work <- args[1]
road <- args[2]
rows <- 1e6

# With `use`, the reads are followed by a pass over every value, which makes R's strings
# where a read left them to be made on first use: the cost a script that uses them all pays.
measure <- function(kind, order, use = FALSE) {
  rows <- if (is.null(kind$rows)) rows else kind$rows
  df <- kind_frame(kind, rows, order)
  csv <- file.path(work, "kind.csv")
  id <- kind$identifier
  set_calls <- engine_calls(SetData(df, id, 0))
  get_calls <- engine_calls(result <- GetData(id))
  stopifnot(nrow(result) == rows)
  fwrite(df, csv)
  used <- function(frame) if (use) invisible(frame[[ncol(frame)]] == "") else frame
  data.frame(kind = paste0(kind$kind, if (use) ", every value used"), order = order, road = road,
             rows = rows,
             SetData = best_time(SetData(df, id, 0)), fwrite = best_time(fwrite(df, csv)),
             GetData = best_time(used(GetData(id))), fread = best_time(used(fread(csv))),
             set_calls = set_calls / rows * 1e6, get_calls = get_calls / rows * 1e6)
}

for (kind in kinds) {
  orders <- if (kind$kind %in% c("double values", "string values (10 characters)"))
    c("random", "sorted") else "random"
  for (order in orders) append_results(measure(kind, order), file.path(work, "kinds.tsv"))
  if (kind$kind == "string values (10 characters)")
    append_results(measure(kind, "random", use = TRUE), file.path(work, "kinds.tsv"))
  SetData(kind_frame(kind, 1000, "sorted"), kind$identifier, 0)  # frees the engine's memory
}
invisible(CloseProject())
