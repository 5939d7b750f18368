"""The runner the scenario scripts share: each check is a function of the
driver's path that returns its problems; each is reported by name, with its
problems, and the exit code says whether any failed."""


def run_checks(checks, binary):
    failed = False
    for check in checks:
        problems = check(binary)
        print("%s: %s" % (check.__name__, "ok" if not problems else "FAILED"))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    return 1 if failed else 0
