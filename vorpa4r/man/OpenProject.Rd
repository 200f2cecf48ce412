\name{OpenProject}
\alias{OpenProject}
\title{Open a Vorpa Project}
\description{
  Opens a project in the engine loaded by \code{\link{LoadVorpa}}.
}
\usage{
OpenProject(projectPath)
}
\arguments{
  \item{projectPath}{a character string: the project to open.}
}
\value{
  \code{TRUE} when the project is open, otherwise \code{FALSE}, with a line on R's output
  and a warning with the same text: \dQuote{Load Vorpa library first..} without a loaded
  engine, else the engine's reason (a missing file, the position of a syntax error, another
  project still open).
  Called from R code that a running \code{\link{GetData}}, \code{\link{SetData}} or
  \code{\link{UpdateData}} runs (a class's method, a warning handler, a finalizer), it does
  nothing and returns \code{FALSE}, with a line on R's output and a warning naming that
  call: the call goes on with the project it began with.
}
\seealso{\code{\link{CloseProject}}}
\examples{
engine <- Sys.getenv("VORPA4R_ENGINE")
if (nzchar(engine)) {
  LoadVorpa(engine)
  print(OpenProject(system.file("extdata", "transport.json", package = "vorpa4r")))
  print(GetData("Distance"))
  CloseProject()
}
}
